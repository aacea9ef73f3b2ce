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
struct BoardConfig;
class EventLoop;
class SimBoard;
struct VirtualPortNames;
} // namespace sim

namespace tonquill {

class SimCommand final : public Subcommand {
public:
    explicit SimCommand(CLI::App& parent);
    int run() override;

private:
    struct BoardLine;
    // The line the options name, watched by the loop: a pseudo-terminal, a raw MIDI device (its
    // path given) or virtual MIDI ports. False, with the reason in error, when it cannot open.
    bool openLine(BoardLine& line, sim::SimBoard& board, sim::EventLoop& loop,
                  const std::string* rawMidiPath, std::string& error) const;
    // The board and where the loader finds it, on stdout.
    void announce(const sim::BoardConfig& config, const BoardLine& line) const;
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
