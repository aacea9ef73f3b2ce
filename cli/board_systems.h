#pragma once
// The systems a LINK choice reaches the board through, and the clock the loader's waits run on:
// the machine's MIDI devices and serial ports for the automatic choice, only the named devices
// for --midi-out/--midi-in and --serial, the simulated board for --sim.

#include "boardload/link.h"
#include "cli/link_choice.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tonquill {

// What the machine offers to reach a board through, as it is now.
struct MachineDevices {
    std::vector<std::string> midiOutputs; // by index
    std::vector<std::string> midiInputs;
    std::map<unsigned, std::string> serialPorts; // COM number: device path
};

class BoardSystems {
public:
    virtual ~BoardSystems() = default;

    // Null when LINK names something that cannot be had: problem says why, exitCode is
    // ExitLinkFailed (a device that is not there) or ExitUsage (a name that fits several).
    static std::unique_ptr<BoardSystems> open(const LinkChoice& choice, std::string& problem,
                                              int& exitCode);

    virtual boardload::LinkSystems& link() = 0;
    // From now on the window sees just this MIDI pair of the machine's devices (the next
    // link() tells); false where the systems have no such choice.
    virtual bool chooseMidiPair(unsigned /*output*/, unsigned /*input*/) { return false; }
    // From now on the window sees just this MIDI output of the machine's and, as its one input,
    // input 0 of the given system (the machine's inputs heard as one), which is kept until the
    // next choice; false where the systems have no such choice.
    virtual bool chooseMidiOutput(unsigned /*output*/,
                                  std::shared_ptr<boardload::MidiSystem> /*inputs*/) {
        return false;
    }
    // From now on the window sees just this serial port of the machine's, as COM1, and no MIDI;
    // false where the systems have no such choice.
    virtual bool chooseSerialPort(unsigned /*portNumber*/) { return false; }
    // Everything of the machine's, whatever was chosen; nothing where the systems are no
    // machine's (the simulated board).
    virtual MachineDevices machineDevices() { return {}; }
    // The machine's MIDI system, whose last listing machineDevices() took; null where the
    // systems are no machine's.
    virtual boardload::MidiSystem* machineMidiSystem() { return nullptr; }
    // What the board did, where the systems can tell (the simulated board); else empty.
    virtual std::string boardReport() { return {}; }
};

} // namespace tonquill
