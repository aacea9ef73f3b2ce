/*
 * Joins the program's name and the TONQUILL_VERSION text with one space.
 */
#include "version/version.h"

namespace tonquill {

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + TONQUILL_VERSION;
}

} // namespace tonquill
