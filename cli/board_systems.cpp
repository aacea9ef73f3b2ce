#include "board_systems.h"

#include "board_exit.h"
#include "chosen_devices.h"
#include "sim/in_process_board.h"

namespace tonquill {

namespace {

// The simulated board on its MIDI device, in this process, in real time and at the speed of a
// MIDI cable, so that an upload takes the time it would take.
class SimulatedBoardSystems final : public BoardSystems {
public:
    SimulatedBoardSystems()
        : bench(sim::InProcessOptions{.midiSpeed = sim::LinkSpeed::midiCable(), .realTime = true}),
          systems{bench.midi(), serial, bench.clock()} {}

    boardload::LinkSystems& link() override { return systems; }

private:
    sim::InProcessBoard bench;
    NoSerialSystem serial;
    boardload::LinkSystems systems;
};

} // namespace

std::unique_ptr<BoardSystems> BoardSystems::open(const LinkChoice& choice, std::string& problem,
                                                 int& exitCode) {
    if (choice.simulated) {
        return std::make_unique<SimulatedBoardSystems>();
    }
    problem = "Only --sim reaches a board in this build.";
    exitCode = ExitLinkFailed;
    return nullptr;
}

} // namespace tonquill
