#pragma once
// `tonquill sim [--midi NAME | --midi-receive CLIENT:PORT --midi-send CLIENT:PORT | --serial |
// --rawmidi DEVICE] [board options] [fault options]`: a simulated board as a process of its own,
// on virtual MIDI ports, a pseudo-terminal or a raw MIDI device, until interrupted. It logs every
// exchange in one line and writes the memory image on exit.

#include "cli/sim_board_options.h"
#include "cli/subcommand.h"
#include "sim/memory_image.h"

#include <string>

namespace sim {
struct VirtualPortNames;
}

namespace tonquill {

class SimCommand final : public Subcommand {
public:
    explicit SimCommand(CLI::App& parent);
    int run() override;

private:
    bool saveMemory(const sim::MemoryImage& image) const;
    sim::VirtualPortNames portNames() const;

    SimBoardOptions boardOptions;
    std::string midiName;
    // CLIENT:PORT each, instead of midiName's ports.
    std::string receivePort;
    std::string sendPort;
    bool serial = false;
    std::string rawMidiDevice;
    std::string memoryImage;
    std::string memoryFormat = "raw";
};

} // namespace tonquill
