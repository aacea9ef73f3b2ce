#pragma once
// A simulated board ready to put behind a BoardLink: the board, its MIDI device and serial port,
// and the clock the loader must poll. Under virtual time (the default) everything happens while
// the loader polls clock(), deterministically and at no cost in real time.
//
//     sim::InProcessBoard bench({.config = {.code = 0x87, .device = 5, .model = 7}});
//     boardload::BoardLink link(bench.systems(&host));
//     link.Open(boardload::makeMidiSelector(0, 0), 1);   // or makeSerialSelector(1)
//     ... bench.board().memory(), bench.board().record()

#include "sim/board.h"
#include "sim/in_process.h"
#include "sim/link_speed.h"
#include "sim/timeline.h"

#include <memory>

namespace sim {

struct InProcessOptions {
    BoardConfig config{};
    FaultPlan faults{};
    // Of the MIDI link; the serial port paces at its baud rate when serialAtLineRate is set.
    LinkSpeed midiSpeed{};
    bool serialAtLineRate = false;
    unsigned serialPort = 1;
    // Real time instead of virtual time: for a person watching an upload.
    bool realTime = false;
    // The MIDI device vanishes from the lists while the board restarts, as a USB board's does;
    // ports opened before stay dead.
    bool unplugWhileRestarting = false;
};

class InProcessBoard {
public:
    explicit InProcessBoard(InProcessOptions options = {});
    // Virtual time on a clock of the caller's.
    InProcessBoard(InProcessOptions options, boardload::SimulatedClock& clock);
    InProcessBoard(const InProcessBoard&) = delete;
    InProcessBoard& operator=(const InProcessBoard&) = delete;

    boardload::Clock& clock() { return *loaderClock; }
    // Null in real time.
    boardload::SimulatedClock* simulatedClock() { return virtualClock; }
    Timeline& timeline() { return *boardTimeline; }
    SimBoard& board() { return *simBoard; }
    InProcessMidi& midi() { return *midiSystem; }
    InProcessSerial& serial() { return *serialSystem; }
    boardload::LinkSystems systems(boardload::LinkNotices* messages = nullptr) {
        return {*midiSystem, *serialSystem, *loaderClock, messages};
    }

private:
    void build(InProcessOptions& options);

    std::unique_ptr<boardload::SimulatedClock> ownClock;
    boardload::SimulatedClock* virtualClock = nullptr;
    std::unique_ptr<Timeline> boardTimeline;
    boardload::Clock* loaderClock = nullptr;
    std::unique_ptr<SimBoard> simBoard;
    std::unique_ptr<InProcessMidi> midiSystem;
    std::unique_ptr<InProcessSerial> serialSystem;
};

} // namespace sim
