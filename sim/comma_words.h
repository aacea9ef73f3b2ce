#pragma once
// The words of a list joined by commas, as a page's address or an option carries them; empty
// words (",," or a comma at an end) are none.

#include <string_view>
#include <vector>

namespace sim {

inline std::vector<std::string_view> commaWords(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const auto comma = text.find(',');
        if (const std::string_view word = text.substr(0, comma); !word.empty()) {
            words.push_back(word);
        }
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return words;
}

} // namespace sim
