// The simulated board in the module, in real time: the loader's identity request to it through
// the core (BoardLink, RequestIdentity) on the browser's clock, whose waits yield to the page.

#include "boardload/protocol.h"
#include "boardload/resources.h"
#include "sim/in_process_board.h"
#include "web/browser_clock.h"
#include "web/running_operation.h"

#include <emscripten/emscripten.h>
#include <string>

// What the board answered, or that it did not (a silent board, a cancel request); the empty
// text while another operation runs. It waits: the page calls it through ccall with async set.
// Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tq_identify_simulated_board(int silent) {
    static std::string shown;
    shown.clear();
    if (web::RunningOperation::busy()) {
        return shown.c_str();
    }
    sim::InProcessBoard bench(sim::InProcessOptions{.faults = {.noIdentityReply = silent != 0},
                                                    .midiSpeed = sim::LinkSpeed::midiCable(),
                                                    .realTime = true});
    web::BrowserClock clock(bench.clock());
    const web::RunningOperation running(clock.wakeup());
    boardload::BoardLink link({bench.midi(), bench.serial(), clock});
    boardload::BoardIdentity identity;
    const bool answered = link.Open(boardload::makeMidiSelector(0, 0), boardload::SpeedStandard) &&
                          link.AllocSysExBuffers() && boardload::RequestIdentity(link, identity);
    shown = answered ? sim::InProcessMidi::BoardDeviceName + boardload::identityDetails(identity)
                     : boardload::text(boardload::Text::NoBoard);
    return shown.c_str();
}
