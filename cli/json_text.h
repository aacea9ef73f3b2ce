#pragma once
// A text as a JSON string, quotes included, for the --json outputs.

#include <string>

namespace tonquill {

// File and device names may hold any bytes; what is not UTF-8 becomes U+FFFD.
std::string jsonText(const std::string& text);

} // namespace tonquill
