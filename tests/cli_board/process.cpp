/*
 * Starts a child program with its stdout and stderr on pipes, or stderr on a pseudo-terminal, and
 * gathers what it writes until it ends. Everything read passes through pump(), which waitForLine()
 * and finish() call in a loop against their own deadlines. Both work on the same collected text,
 * so a test can wait for a line first and still get the whole output from finish(). The destructor
 * stops a child that finish() has not reaped. Free functions build command lines, also for running
 * as another user, and run them to the end.
 */
#include "tests/cli_board/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tonquill::testing {

namespace {

using Clock = std::chrono::steady_clock;

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

Process::Process(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    int outFds[2];
    int errFds[2];
    if (::pipe(outFds) != 0 || ::pipe(errFds) != 0) {
        return;
    }
    int slave = -1;
    const bool wantTerminal = options.terminalInput || options.terminalErrors;
    if (wantTerminal && ::openpty(&terminal, &slave, nullptr, nullptr, nullptr) != 0) {
        terminal = slave = -1;
    }
    // Without a pseudo-terminal stderr falls back to its pipe.
    errorsOnTerminal = options.terminalErrors && slave >= 0;

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    // argv and envp hold pointers into the strings of arguments and environment, so neither may
    // change before execve. They are built before the fork, which leaves the child only plain
    // system calls to make.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    pid = ::fork();
    if (pid == 0) {
        ::setsid(); // apart from the test's own terminal and its signals
        int input = slave >= 0 && options.terminalInput ? slave : ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(outFds[1], STDOUT_FILENO);
        ::dup2(errorsOnTerminal ? slave : errFds[1], STDERR_FILENO);
        // The test skips -1 for a terminal not opened and keeps the three standard streams. When
        // input is the slave it is listed twice, and the second close merely fails.
        for (int fd : {outFds[0], outFds[1], errFds[0], errFds[1], input, slave, terminal}) {
            if (fd > STDERR_FILENO) {
                ::close(fd);
            }
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outFds[1]);
    ::close(errFds[1]);
    // The parent must give up its copies of the write ends and of the slave: while it held one,
    // the reads would not see the end of the child's output.
    if (slave >= 0) {
        ::close(slave);
    }
    outPipe = outFds[0];
    errPipe = errFds[0];
    if (terminal >= 0 && !options.typed.empty()) {
        [[maybe_unused]] ssize_t written =
            ::write(terminal, options.typed.data(), options.typed.size());
    }
}

Process::~Process() {
    if (pid > 0 && !ended) {
        // Ctrl-C first: a JACK client killed outright leaves the server refusing new clients for
        // a while, and the next test's programs would find no ports.
        ::kill(pid, SIGINT);
        const auto until = Clock::now() + std::chrono::seconds(3);
        // 0 means the child still runs.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() >= until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    closeFd(outPipe);
    closeFd(errPipe);
    closeFd(terminal);
}

// Waits once for output and takes at most 4096 bytes from each ready descriptor. False means that
// no source of output is left; a timeout gives true, so callers must watch their own deadline.
bool Process::pump(std::chrono::milliseconds within) {
    std::vector<pollfd> fds;
    for (int fd : {outPipe, errPipe, terminal}) {
        if (fd >= 0) {
            fds.push_back({fd, POLLIN, 0});
        }
    }
    // An open terminal counts only if stderr goes there; otherwise it would keep finish() waiting
    // after both pipes have ended.
    if (outPipe < 0 && errPipe < 0 && (!errorsOnTerminal || terminal < 0)) {
        return false;
    }
    if (::poll(fds.data(), fds.size(), static_cast<int>(within.count())) <= 0) {
        return true;
    }
    for (const pollfd& p : fds) {
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::read(p.fd, buffer, sizeof buffer);
        if (p.fd == terminal) {
            // What the terminal echoes is of no interest, unless stderr writes to it.
            if (got <= 0) {
                closeFd(terminal);
            } else if (errorsOnTerminal) {
                err.append(buffer, static_cast<std::size_t>(got));
            }
            continue;
        }
        if (got <= 0) {
            closeFd(p.fd == outPipe ? outPipe : errPipe);
            continue;
        }
        (p.fd == outPipe ? out : err).append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// Returns the first whole line containing text, without its newline, or an empty string at the
// deadline or the end of output. outSearched moves past each line examined, so a later call goes
// on from there: with "a\nMIDI po" it stops at 2, and the unfinished line waits for its newline.
std::string Process::waitForLine(const std::string& text, std::chrono::seconds deadline) {
    const auto until = Clock::now() + deadline;
    for (;;) {
        std::size_t end;
        while ((end = out.find('\n', outSearched)) != std::string::npos) {
            std::string line = out.substr(outSearched, end - outSearched);
            outSearched = end + 1;
            if (line.find(text) != std::string::npos) {
                return line;
            }
        }
        if (Clock::now() >= until || !pump(std::chrono::milliseconds(50))) {
            return {};
        }
    }
}

void Process::signal(int number) const {
    if (pid > 0) {
        ::kill(pid, number);
    }
}

// With the reading end gone, the child's next write to stdout raises SIGPIPE or fails with EPIPE.
void Process::closeOutput() {
    closeFd(outPipe);
}

Finished Process::finish(std::chrono::seconds deadline) {
    Finished result;
    const auto until = Clock::now() + deadline;
    // Reading comes before waitpid, since a child blocked on a full pipe would not exit.
    while (pump(std::chrono::milliseconds(50))) {
        if (Clock::now() >= until) {
            ::kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
    }
    if (pid > 0) {
        ::waitpid(pid, &status, 0);
        // Keeps the destructor from signalling a process id that is already reaped.
        ended = true;
    }
    // A child ended by a signal gives -1, one whose execve failed gives 127.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = out;
    result.err = err;
    return result;
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> tonquill(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TONQUILL_PATH);
    return arguments;
}

Finished run(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    Process process(arguments, options);
    return process.finish();
}

namespace {
constexpr const char* Setpriv = "/usr/bin/setpriv";
}

// setpriv goes in front and runs the rest as its command, so arguments must already begin with the
// program's path, as tonquill() makes it.
std::vector<std::string> asNobody(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {Setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
    return arguments;
}

// The reason to skip a test, empty when asNobody() works here.
std::string whyNotAsNobody() {
    if (::geteuid() != 0 || ::access(Setpriv, X_OK) != 0) {
        return "needs root and setpriv to run tonquill as another user";
    }
    // A trial run, because the build may lie in a directory that user cannot enter.
    if (run(asNobody(tonquill({"--version"}))).exitCode != 0) {
        return "nobody cannot reach the built tonquill";
    }
    return {};
}

} // namespace tonquill::testing
