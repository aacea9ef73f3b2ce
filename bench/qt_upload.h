#pragma once
// An Update in the Qt window: the window is built as boardload builds it, shown, the file
// dropped on it, the Update button clicked. Counts what the window painted meanwhile, since a
// transfer lets the window handle its messages between packets.

#include "bench/upload_outcome.h"
#include "boardload/disk_files.h"
#include "boardload/link.h"
#include "boardload/loader_dialog.h"
#include "qt/boardload/qt_dialog_host.h"
#include "qt/boardload/window_clock.h"

#include <string>

namespace bench {

// The offscreen platform, unless QT_QPA_PLATFORM names another; before the QApplication.
void chooseQtPlatform();

// The loader's window on QtDialogHost, its waits on a WindowClock over the machine's clock, shown
// and painted once, with the file dropped on it. Needs a QApplication.
class QtWindowUpload {
public:
    QtWindowUpload(boardload::LinkSystems& machine, const std::string& path);
    ~QtWindowUpload();
    QtWindowUpload(const QtWindowUpload&) = delete;
    QtWindowUpload& operator=(const QtWindowUpload&) = delete;

    boardload::qt::QtDialogHost& host() { return dialogHost; }
    // Clicks Update and returns once its handler has.
    UploadOutcome clickUpdate();

private:
    boardload::qt::WindowClock clock;
    boardload::LinkSystems systems;
    boardload::DiskFileStore files;
    boardload::LoaderDialog loader;
    boardload::qt::QtDialogHost dialogHost;
};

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
