/*
 * Formats the version line and answers a leading --version with it.
 */
#include "version/version.h"

#include <cstdio>

namespace tonquill {

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + TONQUILL_VERSION;
}

bool printVersionIfAsked(std::string_view program, int argc, const char* const* argv) {
    // Checking argc first keeps string_view from being built on a null argv[1].
    if (argc < 2 || std::string_view(argv[1]) != "--version") {
        return false;
    }
    std::printf("%s\n", versionLine(program).c_str());
    return true;
}

} // namespace tonquill
