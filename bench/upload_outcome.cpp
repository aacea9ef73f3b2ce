/*
 * Flattens a text with line breaks and tabs so it fits one line.
 */
#include "bench/upload_outcome.h"

#include <algorithm>

namespace bench {

std::string onOneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', '|');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

} // namespace bench
