#pragma once
// What the console tool gets of a Ctrl-C: SIGINT, or on Windows the console's control event.
// That needs a console, which a test run by ctest has not: one of the test's own, made before
// the guard is set up, takes the event to this process alone.

#include <csignal>
#ifdef _WIN32
#include <windows.h>
#endif

namespace tonquill::test {

// False where the process could not get a console of its own.
inline bool prepareCtrlC() {
#ifdef _WIN32
    static const bool ownConsole = [] {
        FreeConsole(); // the one it may share with other processes
        return AllocConsole() != 0;
    }();
    return ownConsole;
#else
    return true;
#endif
}

inline void pressCtrlC() {
#ifdef _WIN32
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
#else
    std::raise(SIGINT);
#endif
}

} // namespace tonquill::test
