/*
 * Puts together the simulated board and the MIDI and serial systems that lead to it, all on one
 * timeline: both constructors settle clock and timeline first, since build hands the timeline to
 * the board and then the board to the two systems.
 */
#include "sim/in_process_board.h"

namespace sim {

InProcessBoard::InProcessBoard(InProcessOptions options) {
    if (options.realTime) {
        auto real = std::make_unique<RealTimeline>();
        // Taken before the move below empties real. The object itself stays where it is, so
        // loaderClock remains valid for as long as boardTimeline owns it.
        loaderClock = real.get();
        boardTimeline = std::move(real);
    } else {
        ownClock = std::make_unique<boardload::SimulatedClock>();
        virtualClock = ownClock.get();
        boardTimeline = std::make_unique<VirtualTimeline>(*virtualClock);
        loaderClock = virtualClock;
    }
    build(options);
}

InProcessBoard::InProcessBoard(InProcessOptions options, boardload::SimulatedClock& clock)
    : virtualClock(&clock), boardTimeline(std::make_unique<VirtualTimeline>(clock)),
      loaderClock(&clock) {
    build(options);
}

void InProcessBoard::build(InProcessOptions& options) {
    simBoard = std::make_unique<SimBoard>(std::move(options.config), std::move(options.faults),
                                          *boardTimeline);
    midiSystem = std::make_unique<InProcessMidi>(*simBoard, *boardTimeline, options.midiSpeed);
    serialSystem = std::make_unique<InProcessSerial>(*simBoard, *boardTimeline, options.serialPort,
                                                     options.serialAtLineRate);
    if (options.unplugWhileRestarting) {
        simBoard->setRestartObserver(
            [midi = midiSystem.get()](bool restarting) { midi->setPluggedIn(!restarting); });
    }
}

} // namespace sim
