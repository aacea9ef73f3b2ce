#pragma once
// printf-style formatting into a string.

#include <string>

namespace boardload {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace boardload
