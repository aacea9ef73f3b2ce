/*
 * Starts a program with posix_spawn, its three standard streams redirected by file actions that
 * run in the child, then waits for it and reports its exit code.
 */
#include "tests/cli/tonquill_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tonquill::test {

bool runToFiles(const std::vector<std::string>& arguments, const std::string& outPath,
                const std::string& errPath, int& exitCode) {
    std::vector<std::string> argvStrings = arguments;
    // These pointers lead into argvStrings, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : argvStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal leaves exitCode as the caller set it, and the call still returns
    // true.
    if (WIFEXITED(status)) {
        exitCode = WEXITSTATUS(status);
    }
    return true;
}

} // namespace tonquill::test
