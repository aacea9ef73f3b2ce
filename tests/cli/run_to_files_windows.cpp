#include "tests/cli/tonquill_run.h"

#include <windows.h>

namespace tonquill::test {

namespace {

// One argument as the C runtime's command-line parser reads it back: in quotes where it has a
// blank or a quote, with the backslashes before a quote doubled.
std::string quoted(const std::string& argument) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        return argument;
    }
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Two backslashes before a quote become five, 2 * 2 + 1, the odd one escaping the quote;
        // before any other character they stay two.
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    // Trailing backslashes are doubled so that they do not escape the closing quote.
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

// A handle the child inherits.
HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

bool runToFiles(const std::vector<std::string>& arguments, const std::string& outPath,
                const std::string& errPath, int& exitCode) {
    std::string commandLine;
    for (const std::string& argument : arguments) {
        // Appended piece by piece: GCC 12's -O3 takes a text put before a string for an
        // overlapping copy.
        if (!commandLine.empty()) {
            commandLine += ' ';
        }
        commandLine += quoted(argument);
    }
    const HANDLE handles[] = {inheritable("NUL", GENERIC_READ, OPEN_EXISTING),
                              inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS),
                              inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS)};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessA(arguments[0].c_str(), commandLine.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &startup, &child) != 0;
    for (const HANDLE handle : handles) {
        CloseHandle(handle);
    }
    if (!started) {
        return false;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(child.hProcess, &code) != 0) {
        exitCode = static_cast<int>(code);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return true;
}

} // namespace tonquill::test
