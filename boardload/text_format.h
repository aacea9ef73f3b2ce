#pragma once
// printf-style formatting into a string.

#include <string>

namespace boardload {

// mingw's printf is Microsoft's unless told; our snprintf is the C99 one that knows %zu, and
// the checks must know it too.
#ifdef __MINGW32__
#define TONQUILL_PRINTF_FORMAT gnu_printf
#else
#define TONQUILL_PRINTF_FORMAT printf
#endif

std::string format(const char* fmt, ...) __attribute__((format(TONQUILL_PRINTF_FORMAT, 1, 2)));

} // namespace boardload
