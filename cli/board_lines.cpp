#include "cli/board_lines.h"

#include <algorithm>
#include <chrono>

namespace tonquill {

namespace {

constexpr std::uint64_t redrawMs = 100;

std::uint64_t nowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

BoardLines::BoardLines(std::vector<std::string> boardNames, std::FILE* errStream,
                       bool errIsTerminal)
    : names(std::move(boardNames)), live(names.size()), err(errStream), terminal(errIsTerminal) {}

BoardLines::~BoardLines() {
    eraseLive();
}

void BoardLines::write(std::size_t board, std::FILE* stream, const std::string& text) {
    const std::lock_guard held(lock);
    eraseLive();
    // A text's own last line break ends its last line; it starts none.
    const std::size_t length = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    for (std::size_t start = 0; start <= length;) {
        const std::size_t end = std::min(text.find('\n', start), length);
        std::fprintf(stream, "%s: %.*s\n", names[board].c_str(), static_cast<int>(end - start),
                     text.c_str() + start);
        start = end + 1;
    }
    std::fflush(stream);
    drawLive();
}

void BoardLines::show(std::size_t board, const std::string& text) {
    if (!terminal) {
        return;
    }
    const std::lock_guard held(lock);
    if (live[board] == text) {
        return;
    }
    live[board] = text;
    // A line that ends is drawn at once; the others as the pace allows.
    if (!text.empty() && nowMs() - drawnAtMs < redrawMs) {
        return;
    }
    eraseLive();
    drawLive();
}

void BoardLines::eraseLive() {
    if (drawnRows == 0) {
        return;
    }
    // Up to the first live line, and everything below it away.
    std::fprintf(err, "\033[%zuF\033[J", drawnRows);
    drawnRows = 0;
}

void BoardLines::drawLive() {
    if (!terminal) {
        return;
    }
    for (std::size_t board = 0; board < names.size(); ++board) {
        if (!live[board].empty()) {
            std::fprintf(err, "\033[K%s: %s\n", names[board].c_str(), live[board].c_str());
            ++drawnRows;
        }
    }
    std::fflush(err);
    drawnAtMs = nowMs();
}

} // namespace tonquill
