#pragma once
// The devices a board can be reached through, as the loader lists them, and the choice it makes
// among them at its start: the MIDI pair the names prefer, else a serial port.

#include "boardload/device_names.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace boardload {

struct SerialEntry {
    unsigned number = 0; // the COM number the link selects the port by
    // The COM name, and beside it the name the user knows the port by on this system, where it
    // has one ("COM3 (/dev/ttyUSB0)").
    std::string text;
};

struct DeviceLists {
    std::vector<std::string> midiOutputs; // by index
    std::vector<std::string> midiInputs;
    // What the names tell of the board's devices.
    DevicePreference outputs;
    DevicePreference inputs;
    // In the order the loader's sorted list shows them.
    std::vector<SerialEntry> serialPorts;

    // Outputs and inputs to choose from.
    bool midiPairs() const { return !midiOutputs.empty() && !midiInputs.empty(); }
};

// The MIDI output and input the names make a pair of: the preferred one, else the alternative.
std::optional<std::pair<int, int>> preferredMidiPair(const DeviceLists& lists);

// A link the lists offer: a MIDI output and input, or a serial entry (by its place in the list).
struct DeviceChoice {
    enum class Kind { Midi, Serial };
    Kind kind = Kind::Midi;
    int midiOutput = 0;
    int midiInput = 0;
    int serialEntry = 0;
};

// The start's choice: a MIDI pair when both sides have devices (the preferred pair, else each
// side's fallback), else the first serial port; none without either.
std::optional<DeviceChoice> automaticChoice(const DeviceLists& lists);

// Whether the lists still have the choice's entries.
bool offers(const DeviceLists& lists, const DeviceChoice& choice);

// The devices as listed now, the start's choice among them, and its link selector (none
// without a choice).
struct DeviceLook {
    DeviceLists lists;
    std::optional<DeviceChoice> choice;
    std::optional<std::uint32_t> selector;
};

// The link selector of a MIDI pair; the lists' length goes into its high bits, so that a choice
// on lists that changed is another selector, which is detected again.
std::uint32_t midiPairSelector(int output, int input, int listedEntries);

// The selector of a choice on these lists; none for a serial entry that names no COM port.
std::optional<std::uint32_t> selectorOf(const DeviceChoice& choice, const DeviceLists& lists);

} // namespace boardload
