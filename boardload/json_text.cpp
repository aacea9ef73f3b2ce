/*
 * Writes a text as a JSON string literal in one pass: ASCII is escaped where JSON demands it, a
 * sequence that utf8Length() accepts is copied whole, and a byte where it finds none is replaced.
 */
#include "boardload/json_text.h"

#include "boardload/text_format.h"

namespace boardload {

namespace {

// The length of the UTF-8 sequence starting at i, 0 when the bytes there are not one.
std::size_t utf8Length(const std::string& text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                               : lead >= 0xE0                ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    // A sequence cut off by the end of the text counts as none, which also keeps the loop below
    // inside the text.
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            out += length == 0 ? "\\ufffd" : text.substr(i, length);
            // The loop's ++i takes the last byte, so a three-byte sequence adds 2 here. A replaced
            // byte adds 0, and the next byte is tried afresh.
            i += length == 0 ? 0 : length - 1;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += byte < 0x20 ? format("\\u%04x", byte) : std::string(1, c);
        }
    }
    return out + "\"";
}

} // namespace boardload
