#pragma once
// `identify --scan`: the window's start on each device of the machine that a board may be
// reached through, and the boards that answered there. A board answers on whatever input it is
// wired to, so every MIDI input listens at once while the identity request goes out on each
// MIDI output in turn, and the output is paired with the input the answer came on; then each
// serial port in turn. Through ports are left out.

#include "boardload/protocol.h"
#include "cli/board_session.h"
#include "cli/board_systems.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

// What a scan tries: the MIDI outputs in this order (first those whose name the device naming
// rule pairs with an input's, the likelier boards, then the others; each in index order), each
// with every input in inputs listening.
struct MidiScanPlan {
    std::vector<unsigned> outputs;
    std::vector<unsigned> inputs;
};
MidiScanPlan midiScanPlan(const MachineDevices& devices);

// A MIDI output with the input a board answered on, or a serial port when comPort is set.
struct ScannedDevice {
    unsigned output = 0;
    unsigned input = 0;
    std::string outputName;
    std::string inputName;
    std::optional<unsigned> comPort;
    std::string serialPath;
};

struct FoundBoard {
    ScannedDevice device;
    boardload::BoardIdentity identity;
    std::string description; // as identify shows it
};

struct ScanResult {
    // In the order tried: the MIDI outputs by the plan, then the serial ports by number.
    std::vector<FoundBoard> boards;
    // A line for each device that could not be opened: which, and why.
    std::vector<std::string> problems;
    // The MIDI outputs and serial ports on which the identity request went out.
    std::size_t tried = 0;
};

// One look at every device there is now, each through the session's window; a detection
// stopped by Ctrl-C ends it there.
ScanResult scanOnce(BoardSession& session);

// The device's members of a board's JSON object: midiOutput, midiInput and serialPort.
std::string jsonDeviceMembers(const ScannedDevice& device);
// The device as a line names it: "MIDI output 1 "NAME", input 1 "NAME"" or "COM3 PATH".
std::string deviceText(const ScannedDevice& device);

// On stdout: a line for each board, or with json an object for each board on a line of its own.
void printScan(const ScanResult& result, bool json);

// What the scan says on stderr when no board answered on the devices it tried.
std::string noBoardAnsweredText(std::size_t tried);

} // namespace tonquill
