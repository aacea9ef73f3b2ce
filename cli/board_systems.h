#pragma once
// The systems a LINK choice reaches the board through, and the clock the loader's waits run on:
// the machine's MIDI devices and serial ports, with the device --midi-out/--midi-in or --serial
// names, or the simulated board for --sim.

#include "boardload/link.h"
#include "cli/link_choice.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

// What the machine offers to reach a board through, as it is now.
struct MachineDevices {
    std::vector<std::string> midiOutputs; // by index
    std::vector<std::string> midiInputs;
    std::map<unsigned, std::string> serialPorts; // COM number: device path
};

// The device LINK names: a MIDI pair by the machine's indices, or a serial port by its COM number.
struct NamedDevice {
    std::optional<unsigned> serialPort;
    unsigned midiOutput = 0;
    unsigned midiInput = 0;
};

class BoardSystems {
public:
    virtual ~BoardSystems() = default;

    // Null when LINK names something that cannot be had: problem says why, exitCode is
    // ExitLinkFailed (a device that is not there) or ExitUsage (a name that fits several).
    static std::unique_ptr<BoardSystems> open(const LinkChoice& choice, std::string& problem,
                                              int& exitCode);

    virtual boardload::LinkSystems& link() = 0;
    // The device LINK names; none for the automatic choice (and the simulated board's one).
    virtual std::optional<NamedDevice> namedDevice() const { return std::nullopt; }
    // Everything of the machine's; nothing where the systems are no machine's (the simulated
    // board).
    virtual MachineDevices machineDevices() { return {}; }
    // The machine's MIDI system, whose last listing machineDevices() took; null where the
    // systems are no machine's.
    virtual boardload::MidiSystem* machineMidiSystem() { return nullptr; }
    // What the board did, where the systems can tell (the simulated board); else empty.
    virtual std::string boardReport() { return {}; }
};

} // namespace tonquill
