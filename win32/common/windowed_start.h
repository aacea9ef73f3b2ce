#pragma once
// The start of a windowed program: its command line in UTF-8, as the cores read it, and a
// console to say things on (the version, a wrong option) when it was started from one.

#include <string>
#include <vector>

namespace tonquill::win32 {

// The program's arguments, its name first, as the cores take them: argc and argv in UTF-8.
class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int argc() const { return static_cast<int>(pointers.size()); }
    const char* const* argv() const { return pointers.data(); }

private:
    std::vector<std::string> words;
    std::vector<const char*> pointers;
};

// A windowed program has no console of its own: what it writes goes to the console it was
// started from, unless its output goes elsewhere already.
void sayToParentConsole();

} // namespace tonquill::win32
