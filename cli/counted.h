#pragma once
// A count with its noun, for the console's own lines: "1 packet", "32 packets", "0 packets".

#include <cstddef>
#include <string>

namespace tonquill {

// The noun in the singular; its plural adds an s (every noun these lines count does so).
std::string counted(std::size_t count, const char* noun);

} // namespace tonquill
