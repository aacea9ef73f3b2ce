#pragma once
// An Update on the console host, as `tonquill upload` runs it: the window starts (device lists,
// detection), the file is chosen through the browse button, Update is clicked.

#include "bench/upload_outcome.h"
#include "boardload/link.h"

#include <cstdio>
#include <string>

namespace bench {

// What the window would print goes to `out`.
UploadOutcome uploadOnConsole(boardload::LinkSystems& systems, const std::string& path,
                              std::FILE* out);

} // namespace bench
