#include "web/page_systems.h"

namespace web {

// The board's MIDI device under the name the page lists it by.
class PageSystems::NamedMidi final : public boardload::MidiSystem {
public:
    explicit NamedMidi(boardload::MidiSystem& board) : board(board) {}

    unsigned outputCount() override { return board.outputCount(); }
    unsigned inputCount() override { return board.inputCount(); }
    std::string outputName(unsigned /*index*/) override { return SimulatedBoardName; }
    std::string inputName(unsigned /*index*/) override { return SimulatedBoardName; }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override {
        return board.openOutput(index);
    }
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override {
        return board.openInput(index, sink);
    }

private:
    boardload::MidiSystem& board;
};

// The board's serial port, named beside its COM name.
class PageSystems::NamedSerial final : public boardload::SerialSystem {
public:
    explicit NamedSerial(sim::InProcessSerial& board) : board(board) {}

    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override {
        return board.open(portNumber);
    }
    std::string systemName(unsigned portNumber) const override {
        return portNumber == board.portNumber() ? SimulatedBoardName : std::string();
    }

private:
    sim::InProcessSerial& board;
};

// A USB board: its messages take no time on the way but their latency.
PageSystems::PageSystems(const sim::FaultPlan& faults)
    : bench(sim::InProcessOptions{
          .faults = faults, .midiSpeed = sim::LinkSpeed{0, 1000}, .realTime = true}),
      browserClock(bench.clock()), midi(std::make_unique<NamedMidi>(bench.midi())),
      serial(std::make_unique<NamedSerial>(bench.serial())), linkSystems{*midi, *serial,
                                                                         browserClock} {}

PageSystems::~PageSystems() = default;

} // namespace web
