#pragma once
// The start and end of boardload: the command line into the main window's file and destination
// address, the one modal run of the main window, the end of the program when it closes.

#include "boardload/file.h"
#include "boardload/link.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace boardload {

class Dialog;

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

// Runs the main window modally on the face's own host until it closes: IdOk or IdCancel, or a
// negative value when the window could not be shown.
using MainWindowRun = std::function<int(Dialog& mainWindow)>;

// The program's start-up: lets files dropped from other programs through to the window where the
// system would filter them out, reads the command line into a LoaderDialog over these systems
// and files, runs it, and ends when it closes. Returns the exit code: 0, or 1 when the window could
// not be shown. On Linux and other systems whose programs get an argument list, pass
// CommandLineText(arguments).
int runLoader(std::string_view commandLineText, LinkSystems& systems, FileStore& files,
              const MainWindowRun& runMainWindow);

} // namespace boardload
