#pragma once
// The version line every program prints for --version: "<program> <version>".

#include <string>
#include <string_view>

namespace tonquill {

std::string versionLine(std::string_view program);

// For the windowed programs, which must answer --version before any display is needed: true
// when the first argument asks for it, after printing the version line on stdout.
bool printVersionIfAsked(std::string_view program, int argc, const char* const* argv);

} // namespace tonquill
