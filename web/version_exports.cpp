// The page's version line.

#include "version/version.h"

#include <emscripten/emscripten.h>
#include <string>

// Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tq_version_line() {
    static std::string line;
    line = tonquill::versionLine("tonquill");
    return line.c_str();
}
