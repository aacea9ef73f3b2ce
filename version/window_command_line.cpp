#include "version/window_command_line.h"

#include "version/version.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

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

// A Qt platform (a name, perhaps with options after ':') that shows its windows through a
// display server.
bool needsDisplayServer(std::string_view platform) {
    const std::string_view name = platform.substr(0, platform.find(':'));
    return name == "xcb" || name.starts_with("wayland");
}

// Whether every platform of a list that Qt would try in turn needs a display server.
bool onlyDisplayServers(std::string_view platforms) {
    while (true) {
        const std::size_t end = platforms.find(';');
        if (!needsDisplayServer(platforms.substr(0, end))) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        platforms.remove_prefix(end + 1);
    }
}

// The platforms named by -platform, else by QT_QPA_PLATFORM; none: nothing names one.
std::optional<std::string_view> namedPlatforms(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            break;
        }
        if (argument == "-platform" || argument == "--platform") {
            // Without its value Qt says what is wrong.
            return i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
        }
    }
    if (isSet("QT_QPA_PLATFORM")) {
        return std::string_view(std::getenv("QT_QPA_PLATFORM"));
    }
    return std::nullopt;
}

// Where Qt would find no display to show a window on: nothing names a display, and either no Qt
// platform is named or each one named is a display server's (xcb, wayland), which would abort
// the program. A display that is named but not there is left to Qt.
bool noDisplay(int argc, const char* const* argv) {
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) {
        return false;
    }
    const std::optional<std::string_view> platforms = namedPlatforms(argc, argv);
    return !platforms || onlyDisplayServers(*platforms);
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
