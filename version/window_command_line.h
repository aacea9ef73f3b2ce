#pragma once
// The command line of the windowed programs (boardload, presetedit), which take files and, of
// options, only --version: what is answered before the window needs a display, and the files
// once Qt has taken the options that are its own (-platform, -style, ...).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonquill {

// Before the application object, which needs a display and aborts the program without one:
// prints the version line for --version, or says on stderr that no display was found. The exit
// code then (0 or 1); none when the window may start.
std::optional<int> exitBeforeWindow(std::string_view program, int argc, const char* const* argv);

// The file arguments, in order, from what Qt has left of the command line. An argument
// beginning with '-' is an option the program does not know: said on stderr with the usage
// ("[--] [FILE]"), and none returned. "--" ends the options; what follows it is taken as it
// stands, so a file whose name begins with '-' can be given.
std::optional<std::vector<std::string>>
fileArguments(std::string_view program, std::string_view usage, int argc, const char* const* argv);

} // namespace tonquill
