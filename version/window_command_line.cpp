#include "version/window_command_line.h"

#include "version/version.h"

#include <cstdio>
#include <cstdlib>

namespace tonquill {

namespace {

#if defined(_WIN32) || defined(__APPLE__)
// The desktop is always there.
bool noDisplay(int, const char* const*) {
    return false;
}
#else
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Where Qt would find no display to show a window on. Only the plain case is told: nothing
// names a display, a Qt platform or a Wayland compositor; a display that is named but not
// there is left to Qt.
bool noDisplay(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            break;
        }
        if (argument == "-platform" || argument == "--platform") {
            return false;
        }
    }
    return !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM");
}
#endif

} // namespace

std::optional<int> exitBeforeWindow(std::string_view program, int argc, const char* const* argv) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::printf("%s\n", versionLine(program).c_str());
            return 0;
        }
    }
    if (noDisplay(argc, argv)) {
        std::fprintf(stderr, "%.*s: no display found: DISPLAY and WAYLAND_DISPLAY are not set\n",
                     static_cast<int>(program.size()), program.data());
        return 1;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>>
fileArguments(std::string_view program, std::string_view usage, int argc, const char* const* argv) {
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.starts_with('-')) {
            std::fprintf(
                stderr, "%.*s: unknown option %.*s (usage: %.*s %.*s, or %.*s --version)\n",
                static_cast<int>(program.size()), program.data(), static_cast<int>(argument.size()),
                argument.data(), static_cast<int>(program.size()), program.data(),
                static_cast<int>(usage.size()), usage.data(), static_cast<int>(program.size()),
                program.data());
            return std::nullopt;
        } else {
            files.emplace_back(argument);
        }
    }
    return files;
}

} // namespace tonquill
