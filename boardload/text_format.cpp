/*
 * Formats printf-style arguments into a string by measuring first and writing second; measuring
 * uses up args, so the writing call reads the copy taken before it.
 */
#include "boardload/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace boardload {

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // One extra byte holds vsnprintf's terminator and is cut off afterwards.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace boardload
