// The Reboot: the request to restart the board, sent without an answer to wait for.

#include "boardload/loader_session.h"
#include "boardload/protocol.h"
#include "boardload/resources.h"

namespace boardload {

namespace {

constexpr std::int32_t RebootSendTimeoutMs = 1000;
constexpr std::uint32_t RebootSettleMs = 200;

} // namespace

void LoaderSession::reboot() {
    if (!link.Open(linkSelector, SpeedStandard)) {
        link.Close();
        Warn(text(Text::InterfaceNotOpened), text(Text::ErrorCaption), MessageButtons::Ok);
        rebootResult = Outcome::LinkFailed;
        return;
    }
    link.DiscardInput();
    // A link without its buffer has said so in its box; the request's own send goes unexamined.
    rebootResult = link.AllocSysExBuffers() ? Outcome::RebootSent : Outcome::TransferFailed;
    link.SetTimeout(RebootSendTimeoutMs);
    // The board restarts without answering; nothing is awaited but its settling.
    link.SendLong(RebootRequest.data(), RebootRequest.size());
    WaitWithProgress(RebootSettleMs, false);
    link.Close();
    link.FreeSysExBuffers();
}

} // namespace boardload
