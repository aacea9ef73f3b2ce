#pragma once
// The real programs under test, run as processes: arguments, extra environment, stdin either
// nothing or a terminal (a pseudo-terminal the test types into), stdout and stderr captured.
// Every wait has a deadline, after which the process is killed and the test fails instead of
// hanging.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tonquill::testing {

struct ProcessOptions {
    std::vector<std::string> environment; // "NAME=VALUE" entries added to the test's own
    bool terminalInput = false;           // stdin is a terminal instead of /dev/null
    std::string typed;                    // what is typed on that terminal
    bool terminalErrors = false;          // stderr is a terminal too (read as err)
};

struct Finished {
    int exitCode = -1; // -1 when killed at the deadline or by a signal
    std::string out;
    std::string err;
    bool timedOut = false;
};

class Process {
public:
    Process(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Reads output until a line of stdout contains the text; that line, or the empty text at the
    // deadline or when the process ended first.
    std::string waitForLine(const std::string& text, std::chrono::seconds deadline);
    void signal(int number) const;
    // Stops reading stdout, as a reader that has seen enough does.
    void closeOutput();
    // Waits for the end, killing the process at the deadline.
    Finished finish(std::chrono::seconds deadline = std::chrono::seconds(120));

private:
    // Reads what is there within the given time; false once both streams are closed.
    bool pump(std::chrono::milliseconds within);

    pid_t pid = -1;
    int outPipe = -1;
    int errPipe = -1;
    int terminal = -1; // master side of the pseudo-terminal
    bool errorsOnTerminal = false;
    std::string out;
    std::string err;
    std::size_t outSearched = 0;
    bool ended = false;
    int status = 0;
};

// A process's output, line by line.
std::vector<std::string> linesOf(const std::string& text);

// The built tonquill executable with these arguments.
std::vector<std::string> tonquill(std::vector<std::string> arguments);

// Runs to the end.
Finished run(const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// The same arguments run as the user nobody, who is in no group (setpriv), as a user outside the
// device groups; where the modes count, as they do not for root.
std::vector<std::string> asNobody(std::vector<std::string> arguments);
// Why tests cannot run tonquill as nobody here (not root, no setpriv, a build tree that nobody
// cannot reach); empty when they can.
std::string whyNotAsNobody();

} // namespace tonquill::testing
