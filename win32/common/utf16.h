#pragma once
// Text between the cores, which speak UTF-8, and the Win32 API, which speaks UTF-16. Bytes that
// are not UTF-8, and lone surrogates, become the replacement character rather than vanish.

#include <string>
#include <string_view>

namespace tonquill::win32 {

std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);

} // namespace tonquill::win32
