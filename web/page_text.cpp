#include "web/page_text.h"

#include <cstddef>

namespace web {

std::string textFromPage(const std::function<int(char* buffer, int size)>& fill) {
    std::string text(64, '\0');
    int length = fill(text.data(), static_cast<int>(text.size()) + 1);
    if (length < 0) {
        return {};
    }
    if (static_cast<std::size_t>(length) > text.size()) {
        text.resize(static_cast<std::size_t>(length));
        fill(text.data(), length + 1);
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace web
