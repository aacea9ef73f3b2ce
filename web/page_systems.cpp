#include "web/page_systems.h"

#include "web/browser_clock.h"
#include "web/web_midi.h"
#include "web/web_serial.h"

#include <optional>

namespace web {

namespace {

// The browser's devices, then the simulated board's one.
class PageMidi final : public boardload::MidiSystem {
public:
    PageMidi(boardload::Clock& clock, boardload::MidiSystem& board)
        : browser(clock), simulated(board) {}

    unsigned outputCount() override { return *(webOutputs = browser.outputCount()) + 1; }
    unsigned inputCount() override { return *(webInputs = browser.inputCount()) + 1; }
    std::string outputName(unsigned index) override {
        const unsigned web = listedOutputs();
        return index < web ? browser.outputName(index) : boardName(index - web);
    }
    std::string inputName(unsigned index) override {
        const unsigned web = listedInputs();
        return index < web ? browser.inputName(index) : boardName(index - web);
    }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override {
        const unsigned web = listedOutputs();
        return index < web ? browser.openOutput(index) : simulated.openOutput(index - web);
    }
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override {
        const unsigned web = listedInputs();
        return index < web ? browser.openInput(index, sink)
                           : simulated.openInput(index - web, sink);
    }

private:
    // The simulated board has one device, index 0 of its own system.
    static std::string boardName(unsigned boardIndex) {
        return boardIndex == 0 ? SimulatedBoardName : std::string();
    }

    // Names and opening by index refer to the last listing, taken at the first use if need be.
    unsigned listedOutputs() { return webOutputs ? *webOutputs : outputCount() - 1; }
    unsigned listedInputs() { return webInputs ? *webInputs : inputCount() - 1; }

    WebMidiSystem browser;
    boardload::MidiSystem& simulated;
    std::optional<unsigned> webOutputs;
    std::optional<unsigned> webInputs;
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

sim::InProcessOptions& boardOptions() {
    static sim::InProcessOptions options{.config = defaultSimulatedBoard().config,
                                         .midiSpeed = defaultSimulatedBoard().midiSpeed,
                                         .realTime = true};
    return options;
}

struct Page {
    sim::InProcessBoard board{boardOptions()};
    BrowserClock clock{board.clock()};
    PageMidi midi{clock, board.midi()};
    PageSerial serial{clock, board.serial()};
};

Page& page() {
    static Page systems;
    return systems;
}

} // namespace

sim::BoardKind defaultSimulatedBoard() {
    return {sim::BoardConfig{}, sim::LinkSpeed::usb()};
}

void setSimulatedBoard(const sim::BoardKind& kind, const sim::FaultPlan& faults) {
    sim::InProcessOptions& options = boardOptions();
    options.config = kind.config;
    options.midiSpeed = kind.midiSpeed;
    options.faults = faults;
}

boardload::LinkSystems pageSystems(boardload::LinkNotices* notices) {
    Page& systems = page();
    return {systems.midi, systems.serial, systems.clock, notices};
}

sim::InProcessBoard& simulatedBoard() {
    return page().board;
}

} // namespace web
