#pragma once
// The console's output while several boards are written at once. Every line a board's session
// writes goes out whole, after the board's name, a line at a time across the boards' threads.
// On a terminal each board also has a live line below the log (its phase and progress), the
// lines redrawn in place at most ten times a second.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace tonquill {

class BoardLines {
public:
    // The boards by their names, in their order; err takes the live lines when it is a terminal.
    BoardLines(std::vector<std::string> names, std::FILE* err, bool errIsTerminal);
    // Takes the live lines off the terminal.
    ~BoardLines();
    BoardLines(const BoardLines&) = delete;
    BoardLines& operator=(const BoardLines&) = delete;

    // A text of board `board`'s on stream, each of its lines after the board's name.
    void write(std::size_t board, std::FILE* stream, const std::string& text);
    // The board's live line now; empty for none.
    void show(std::size_t board, const std::string& live);

private:
    // Under the lock.
    void eraseLive();
    void drawLive();

    std::mutex lock;
    std::vector<std::string> names;
    std::vector<std::string> live;
    std::FILE* err;
    bool terminal;
    std::size_t drawnRows = 0;
    std::uint64_t drawnAtMs = 0;
};

} // namespace tonquill
