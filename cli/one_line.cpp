/*
 * Swaps each line feed for a space, keeping the text's length.
 */
#include "cli/one_line.h"

namespace tonquill {

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

} // namespace tonquill
