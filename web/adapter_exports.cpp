// The page's devices through the core, for the adapters' own browser tests until the loader's
// window drives them: the device lists as the page's systems give them, and a short session with
// the board behind a selector (identity, data packets, the serial speed change) on the page's
// clock, whose waits yield to the page.

#include "boardload/protocol.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"
#include "web/page_systems.h"
#include "web/running_operation.h"

#include <emscripten/emscripten.h>
#include <string>
#include <vector>

namespace {

// One line a device: "out NAME", "in NAME", then "serial COM<n> NAME" for the ports there are.
std::string deviceLines() {
    boardload::LinkSystems systems = web::pageSystems();
    std::string lines;
    const unsigned outputs = systems.midi.outputCount();
    for (unsigned i = 0; i < outputs; ++i) {
        lines += "out " + systems.midi.outputName(i) + "\n";
    }
    const unsigned inputs = systems.midi.inputCount();
    for (unsigned i = 0; i < inputs; ++i) {
        lines += "in " + systems.midi.inputName(i) + "\n";
    }
    for (unsigned port = 1; !systems.serial.systemName(port).empty(); ++port) {
        lines += "serial COM" + std::to_string(port) + " " + systems.serial.systemName(port) + "\n";
    }
    return lines;
}

// The identity, then each packet's answer until one is no ACK, then whether the link closed.
std::string session(std::uint32_t selector, int packets, bool fastSpeed) {
    boardload::LinkSystems systems = web::pageSystems();
    boardload::BoardLink link(systems);
    boardload::BoardIdentity identity;
    auto identify = [&](std::uint16_t speed) {
        if (!link.Open(selector, speed)) {
            return boardload::text(boardload::Text::DevicesNotOpened);
        }
        link.AllocSysExBuffers();
        return boardload::RequestIdentity(link, identity)
                   ? link.DeviceName() + boardload::identityDetails(identity)
                   : boardload::text(boardload::Text::NoBoard);
    };
    std::string shown = identify(boardload::SpeedStandard);
    if (fastSpeed && link.isOpen()) {
        link.Close();
        shown += "\n" + identify(boardload::SpeedFast);
    }
    const std::vector<std::uint8_t> words(2 * boardload::MaxPacketWords, 0x5A);
    for (int i = 0; i < packets && link.isOpen(); ++i) {
        link.SetTimeout(1000);
        boardload::SendDataPacket(link, identity, static_cast<std::uint32_t>(i) * 256, words, 0,
                                  false);
        const boardload::AnswerCode answer = boardload::WaitAnswer(link, identity);
        if (answer != boardload::AnswerAck) {
            shown +=
                "\n" + (answer == boardload::AnswerTimeout
                            ? boardload::text(boardload::Text::AnswerTimedOut)
                            : boardload::format("answer 0x%04X", static_cast<unsigned>(answer)));
            break;
        }
        shown += "\nACK";
    }
    link.Close();
    shown += link.isOpen() ? "\nopen" : "\nclosed";
    return shown;
}

} // namespace

// Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tq_device_lines() {
    static std::string lines;
    lines = deviceLines();
    return lines.c_str();
}

// Waits: the page calls it through ccall with async set. The empty text while another operation
// runs. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tq_board_session(unsigned selector, int packets,
                                                             int fastSpeed) {
    static std::string shown;
    shown.clear();
    if (web::RunningOperation::busy()) {
        return shown.c_str();
    }
    const web::RunningOperation running(web::pageSystems().clock.wakeup());
    shown = session(selector, packets, fastSpeed != 0);
    return shown.c_str();
}
