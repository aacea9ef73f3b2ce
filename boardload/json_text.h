#pragma once
// A text as a JSON string, quotes included: the console's --json outputs, and what the page's
// module hands its scripts.

#include <string>

namespace boardload {

// File and device names may hold any bytes; what is not UTF-8 becomes U+FFFD.
std::string jsonText(const std::string& text);

} // namespace boardload
