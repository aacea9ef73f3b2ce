/*
 * Turns the command line into a file path and a destination address, hands both to the main
 * window's session and runs that window once. An argument list is first joined into one text by
 * CommandLineText, so both kinds of system go through the same parser. The session must be filled
 * before the window runs.
 */
#include "boardload/startup.h"

#include "boardload/loader_dialog.h"
#include "boardload/operating_system.h"

#include <limits>

namespace boardload {

namespace {

constexpr std::string_view AddressPrefix = "0x";

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads "0x" and the hexadecimal digits after it, up to the first other character; 0 without
// digits. A number too large for 32 bits reads as the largest one, so that it fails the address
// checks instead of wrapping round to an address the user never wrote.
std::uint32_t readHexAddress(std::string_view text) {
    text.remove_prefix(AddressPrefix.size());
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            break;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps the 64-bit value from overflowing: it is at most
        // 0xFFFFFFFF before the next step, which adds just four bits.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::numeric_limits<std::uint32_t>::max();
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::string_view trimQuotesAndBlanks(std::string_view text) {
    constexpr std::string_view Trimmed = "\" ";
    const auto first = text.find_first_not_of(Trimmed);
    // A text of nothing but quotes and blanks ends here; substr would throw on npos.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Trimmed) - first + 1);
}

} // namespace

CommandLine ReadCommandLine(std::string_view text) {
    CommandLine line;
    std::string_view path = text;
    const auto prefix = text.find(AddressPrefix);
    // For `bank.tqb 0x4000` the prefix is at 9: the path is cut before it and the address becomes
    // 0x4000. Without a match the address stays 0.
    if (prefix != std::string_view::npos && prefix > 0) {
        path = text.substr(0, prefix);
        line.destinationAddress = readHexAddress(text.substr(prefix));
    }
    line.filePath = std::string(trimQuotesAndBlanks(path));
    return line;
}

std::string CommandLineText(std::span<const std::string> arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        // Comparing addresses finds the first argument even if it is empty, where a test for empty
        // text would drop a blank.
        if (&argument != arguments.data()) {
            text += ' ';
        }
        if (argument.find_first_of(" \t") != std::string::npos) {
            text += '"' + argument + '"';
        } else {
            text += argument;
        }
    }
    return text;
}

int runLoader(std::string_view commandLineText, LinkSystems& systems, FileStore& files,
              const MainWindowRun& runMainWindow) {
    allowDroppedFilesFromOtherProcesses();
    LoaderDialog mainWindow(systems, files);
    const CommandLine line = ReadCommandLine(commandLineText);
    mainWindow.session().filePath = line.filePath;
    mainWindow.session().destinationAddress = line.destinationAddress;
    return runMainWindow(mainWindow) < 0 ? 1 : 0;
}

} // namespace boardload
