#pragma once
// An Update in the Qt window: the window is built and shown, the file dropped on it, the Update
// button clicked. Counts what the window painted meanwhile, since a transfer lets the window
// handle its messages between packets.

#include "console_upload.h"
#include "link.h"

#include <string>

namespace bench {

struct WindowPaints {
    long events = 0;         // paint events of any widget of the window
    long windowEvents = 0;   // of the window itself
    double largestShare = 0; // the largest part of the window one paint covered, 0..1
    long wholeWindow = 0;    // paints that covered the whole window
};

// Needs a QApplication.
UploadOutcome uploadInQtWindow(boardload::LinkSystems& systems, const std::string& path,
                               WindowPaints& paints);

} // namespace bench
