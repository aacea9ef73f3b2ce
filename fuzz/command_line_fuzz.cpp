// The loader's start-up split of its command line into a file path and a destination address,
// on arbitrary text, and on arbitrary argument lists joined the way the program joins them.
//
// Input: the text itself; split at NUL bytes it is also an argument list whose first argument,
// when it is a plain path, must come back unchanged beside the address that follows it.

#include "boardload/startup.h"
#include "fuzz/invariant.h"

#include <string>
#include <string_view>
#include <vector>

using namespace boardload;
using fuzz::require;

namespace {

bool trimmedEnd(char c) {
    return c == '"' || c == ' ';
}

// A path that the split gives back whole: no "0x" that would be read as the address, no quote or
// blank at its ends, which the split drops.
bool plainPath(const std::string& path) {
    return !path.empty() && path.find("0x") == std::string::npos &&
           path.find('"') == std::string::npos && !trimmedEnd(path.front()) &&
           !trimmedEnd(path.back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CommandLine line = ReadCommandLine(text);
    const std::string& path = line.filePath;
    require(path.empty() || (!trimmedEnd(path.front()) && !trimmedEnd(path.back())));
    require(text.find(path) != std::string_view::npos);
    if (!text.starts_with("0x")) {
        require(path.find("0x") == std::string::npos);
    }
    if (line.destinationAddress != 0) {
        const auto prefix = text.find("0x");
        require(prefix != std::string_view::npos && prefix > 0);
    }

    std::vector<std::string> arguments;
    std::size_t from = 0;
    for (std::size_t nul = text.find('\0'); nul != std::string_view::npos;
         from = nul + 1, nul = text.find('\0', from)) {
        arguments.emplace_back(text.substr(from, nul - from));
    }
    arguments.emplace_back(text.substr(from));
    const std::string joined = CommandLineText(arguments);
    ReadCommandLine(joined);
    if (plainPath(arguments.front())) {
        const std::vector<std::string> pathAndAddress = {arguments.front(), "0x4000"};
        require(ReadCommandLine(CommandLineText(pathAndAddress)) ==
                (CommandLine{arguments.front(), 0x4000}));
    }
    return 0;
}
