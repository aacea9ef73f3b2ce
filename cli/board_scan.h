#pragma once
// `identify --scan`: the window's start on each device of the machine that a board may be
// reached through, one device at a time (every MIDI output/input pair of one device, through
// ports left out, and every serial port), and the boards that answered there.

#include "boardload/protocol.h"
#include "cli/board_session.h"
#include "cli/board_systems.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

// A MIDI output/input pair, or a serial port when comPort is set.
struct ScannedDevice {
    unsigned output = 0;
    unsigned input = 0;
    std::string outputName;
    std::string inputName;
    std::optional<unsigned> comPort;
    std::string serialPath;
};

// What a scan looks at, in this order: the pairs by output and input index, then the serial
// ports by number.
std::vector<ScannedDevice> scanCandidates(const MachineDevices& devices);

struct FoundBoard {
    ScannedDevice device;
    boardload::BoardIdentity identity;
    std::string description; // as identify shows it
};

struct ScanResult {
    std::vector<FoundBoard> boards;
    // A line for each device that could not be opened: which, and why.
    std::vector<std::string> problems;
    std::size_t tried = 0;
};

// One look at every candidate there is now, each through the session's window; a detection
// stopped by Ctrl-C ends it there.
ScanResult scanOnce(BoardSession& session);

// On stdout: a line for each board, or with json an object for each board on a line of its own.
void printScan(const ScanResult& result, bool json);

} // namespace tonquill
