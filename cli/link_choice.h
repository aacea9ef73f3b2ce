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

    bool midi() const { return !midiOut.empty() || !midiIn.empty(); }
    bool serial() const { return !serialPath.empty(); }
    // The board of --sim: the default board behind a MIDI cable, as --sim-board changes it.
    sim::BoardWordsReading simulatedBoard() const;
};

// Adds --midi-out with --midi-in, --serial and --sim with --sim-board to a subcommand; the three
// kinds exclude each other.
void addLinkOptions(CLI::App& command, LinkChoice& choice);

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
