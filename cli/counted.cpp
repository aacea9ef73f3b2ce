/*
 * Joins count and noun, adding s unless count is 1.
 */
#include "cli/counted.h"

namespace tonquill {

std::string counted(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace tonquill
