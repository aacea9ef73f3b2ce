#pragma once
// A text that the page's side writes into the module's memory: fill(buffer, size) writes it
// (cut to size, terminated) and returns the length it needs without its terminator, or a
// negative number when there is none.

#include <functional>
#include <string>

namespace web {

std::string textFromPage(const std::function<int(char* buffer, int size)>& fill);

} // namespace web
