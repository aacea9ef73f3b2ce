#pragma once
// The start and end of boardload: the command line into the main window's file and destination
// address, the one modal run of the main window, the end of the program when it closes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace boardload {

// What the command line gives the main window before it opens.
struct CommandLine {
    std::string filePath;
    std::uint32_t destinationAddress = 0;

    bool operator==(const CommandLine&) const = default;
};

// Splits the program's text, without the program's own name: an optional path (quotes and blanks
// around it dropped), then optionally "0x" and hexadecimal digits. Only the first "0x" (lower-case
// x) separates the two, wherever it stands; a text that begins with it is all path.
CommandLine ReadCommandLine(std::string_view text);

// The program's text from its arguments, as a Windows command line would hand it over: the
// arguments joined by single blanks, each argument holding a blank or a tab in double quotes.
// `boardload "/my files/bank.tqb" 0x80000` thus reads as the path and the address; several
// unquoted words before the address are one path with single blanks between them.
std::string CommandLineText(std::span<const std::string> arguments);

} // namespace boardload
