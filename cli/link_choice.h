#pragma once
// LINK, the way a board command reaches the board: a MIDI output/input pair named by index or by
// a part of its name, a serial device path, the simulated board, or the window's own automatic
// choice when nothing is given; the simulated board's kind in the words of sim/board_words.h.

#include "sim/board_words.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

struct LinkChoice {
    std::string midiOut; // INDEX or TEXT; empty: the window's choice
    std::string midiIn;
    std::string serialPath;
    bool simulated = false;
    std::string simBoardWords; // --sim-board
    // Where several boards may be named: each --midi-out, --midi-in and --serial as given, the
    // first of each also above.
    std::vector<std::string> midiOuts;
    std::vector<std::string> midiIns;
    std::vector<std::string> serialPaths;

    bool midi() const { return !midiOut.empty() || !midiIn.empty(); }
    bool serial() const { return !serialPath.empty(); }
    // The board of --sim: the default board behind a MIDI cable, as --sim-board changes it.
    sim::BoardWordsReading simulatedBoard() const;
    // How many boards the options name by hand: pairs or paths (0: the automatic choice, --sim).
    std::size_t boardsNamed() const;
    // A choice for each board named by hand, in the order given.
    std::vector<LinkChoice> eachBoard() const;
};

// Adds --midi-out with --midi-in, --serial and --sim with --sim-board to a subcommand; the three
// kinds exclude each other. With severalBoards they may be repeated: the MIDI options pair in
// order, and each serial option names a board.
void addLinkOptions(CLI::App& command, LinkChoice& choice, bool severalBoards = false);

// The LINK text for the help of the board commands.
extern const char* const LinkHelp;

// Finds a device by INDEX or by a case-insensitive part of its name. A name matching whole wins
// over parts; several parts matching is an error.
struct DeviceMatch {
    std::optional<int> index;
    std::string problem;    // why there is none
    bool ambiguous = false; // several devices fit
};
DeviceMatch findDevice(const std::vector<std::string>& names, const std::string& wanted,
                       const char* what);

} // namespace tonquill
