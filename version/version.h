#pragma once
// The version line every program prints for --version: "<program> <version>".

#include <string>
#include <string_view>

namespace tonquill {

std::string versionLine(std::string_view program);

} // namespace tonquill
