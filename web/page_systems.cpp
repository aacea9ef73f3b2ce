#include "web/page_systems.h"

#include "web/browser_clock.h"
#include "web/web_midi.h"
#include "web/web_serial.h"

namespace web {

namespace {

// The browser's devices, then the simulated board's one.
class PageMidi final : public boardload::MidiSystem {
public:
    explicit PageMidi(boardload::MidiSystem& board) : simulated(board) {}

    unsigned outputCount() override { return (webOutputs = browser.outputCount()) + 1; }
    unsigned inputCount() override { return (webInputs = browser.inputCount()) + 1; }
    std::string outputName(unsigned index) override {
        return index < webOutputs ? browser.outputName(index) : boardName(index - webOutputs);
    }
    std::string inputName(unsigned index) override {
        return index < webInputs ? browser.inputName(index) : boardName(index - webInputs);
    }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override {
        return index < webOutputs ? browser.openOutput(index)
                                  : simulated.openOutput(index - webOutputs);
    }
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override {
        return index < webInputs ? browser.openInput(index, sink)
                                 : simulated.openInput(index - webInputs, sink);
    }

private:
    // The simulated board has one device, index 0 of its own system.
    static std::string boardName(unsigned boardIndex) {
        return boardIndex == 0 ? SimulatedBoardName : std::string();
    }

    WebMidiSystem browser;
    boardload::MidiSystem& simulated;
    unsigned webOutputs = 0;
    unsigned webInputs = 0;
};

// The browser's ports COM1..COMn, then the simulated board's as COM<n+1>.
class PageSerial final : public boardload::SerialSystem {
public:
    PageSerial(boardload::Clock& clock, sim::InProcessSerial& board)
        : browser(clock), simulated(board) {}

    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override {
        const unsigned ports = browser.portCount();
        if (portNumber <= ports) {
            return browser.open(portNumber);
        }
        return portNumber == ports + 1 ? simulated.open(simulated.portNumber()) : nullptr;
    }
    std::string systemName(unsigned portNumber) const override {
        const unsigned ports = browser.portCount();
        if (portNumber <= ports) {
            return browser.systemName(portNumber);
        }
        return portNumber == ports + 1 ? SimulatedBoardName : std::string();
    }

private:
    WebSerialSystem browser;
    sim::InProcessSerial& simulated;
};

struct Page {
    sim::InProcessBoard board{
        sim::InProcessOptions{.midiSpeed = sim::LinkSpeed::midiCable(), .realTime = true}};
    BrowserClock clock{board.clock()};
    PageMidi midi{board.midi()};
    PageSerial serial{clock, board.serial()};
};

Page& page() {
    static Page systems;
    return systems;
}

} // namespace

boardload::LinkSystems pageSystems(boardload::LinkNotices* notices) {
    Page& systems = page();
    return {systems.midi, systems.serial, systems.clock, notices};
}

sim::InProcessBoard& simulatedBoard() {
    return page().board;
}

} // namespace web
