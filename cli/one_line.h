#pragma once
// A text of the window's on one line of the console's output.

#include <string>

namespace tonquill {

// Line breaks (a board description's, the "none" texts of the device lists) become spaces.
std::string oneLine(std::string text);

} // namespace tonquill
