#include "boardload/file_filter.h"

namespace boardload {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::vector<FileFilter> parseFileFilter(const std::string& filter) {
    const std::vector<std::string> parts = split(filter, '|');
    std::vector<FileFilter> result;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) {
            break; // the "||" that ends the list
        }
        FileFilter& entry = result.emplace_back(FileFilter{parts[i], {}});
        for (const std::string& pattern : split(parts[i + 1], ';')) {
            if (std::string kept = trimmed(pattern); !kept.empty()) {
                entry.patterns.push_back(std::move(kept));
            }
        }
    }
    return result;
}

std::string anyCasePattern(const std::string& pattern) {
    if (pattern == "*.*") {
        return "*";
    }
    std::string result;
    for (const char c : pattern) {
        if (isLetter(c)) {
            result += {'[', upper(c), lower(c), ']'};
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace boardload
