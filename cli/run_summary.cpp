#include "cli/run_summary.h"

#include "boardload/text_format.h"

namespace tonquill {

namespace {

// The length of the UTF-8 sequence starting at i, 0 when the bytes there are not one.
std::size_t utf8Length(const std::string& text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                               : lead >= 0xE0                ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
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

// File and device names may hold any bytes; what is not UTF-8 becomes U+FFFD.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            out += length == 0 ? "\\ufffd" : text.substr(i, length);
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
            out += byte < 0x20 ? boardload::format("\\u%04x", byte) : std::string(1, c);
        }
    }
    return out + "\"";
}

} // namespace

void writeJson(std::FILE* out, const RunSummary& summary) {
    std::string board = "\"code\": null, \"device\": null, \"model\": null, \"version\": null";
    if (summary.board) {
        const boardload::BoardIdentity& id = *summary.board;
        board = boardload::format("\"code\": %u, \"device\": %u, \"model\": %u, \"version\": %s",
                                  id.code, id.device, id.model,
                                  quoted(boardload::versionText(id.version)).c_str());
    }
    std::fprintf(out,
                 "{%s, \"description\": %s, \"result\": %s, \"wordsWritten\": %lu, "
                 "\"elapsedSeconds\": %.3f, \"outcome\": %s, \"exitCode\": %d}\n",
                 board.c_str(), quoted(summary.description).c_str(), quoted(summary.result).c_str(),
                 static_cast<unsigned long>(summary.wordsWritten), summary.elapsedSeconds,
                 quoted(summary.outcome).c_str(), summary.exitCode);
    std::fflush(out);
}

} // namespace tonquill
