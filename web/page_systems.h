#pragma once
// The MIDI devices and serial ports the page's loader offers, and its clock. For now the one
// device is the simulated board running in the page, in real time, as "Simulated board" in the
// MIDI lists and beside its port in the serial list; the page's own devices come before it.

#include "boardload/link.h"
#include "sim/fault_plan.h"
#include "sim/in_process_board.h"
#include "web/browser_clock.h"

#include <memory>
#include <string>

namespace web {

class PageSystems {
public:
    // The simulated board's entry in the lists.
    static constexpr const char* SimulatedBoardName = "Simulated board";

    explicit PageSystems(const sim::FaultPlan& faults);
    ~PageSystems();
    PageSystems(const PageSystems&) = delete;
    PageSystems& operator=(const PageSystems&) = delete;

    boardload::LinkSystems& systems() { return linkSystems; }
    BrowserClock& clock() { return browserClock; }

private:
    class NamedMidi;
    class NamedSerial;

    sim::InProcessBoard bench;
    BrowserClock browserClock;
    std::unique_ptr<NamedMidi> midi;
    std::unique_ptr<NamedSerial> serial;
    boardload::LinkSystems linkSystems;
};

} // namespace web
