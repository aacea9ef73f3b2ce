// The window's Reboot: the request to restart the board, sent without an answer to wait for.

#include "boardload/loader_dialog.h"
#include "boardload/protocol.h"
#include "boardload/resources.h"

namespace boardload {

namespace {

constexpr std::int32_t RebootSendTimeoutMs = 1000;
constexpr std::uint32_t RebootSettleMs = 200;

} // namespace

void LoaderDialog::RebootBoard() {
    ComposeLinkSelector();
    if (!link.Open(linkSelector, SpeedStandard)) {
        link.Close();
        host().messageBox(text(Text::InterfaceNotOpened), text(Text::ErrorCaption),
                          MessageButtons::Ok, MessageIcon::Warning);
        rebootResult = Outcome::LinkFailed;
        return;
    }
    link.DiscardInput();
    // A link without its buffer has said so in its box; the request's own send goes unexamined.
    rebootResult = link.AllocSysExBuffers() ? Outcome::RebootSent : Outcome::TransferFailed;
    link.SetTimeout(RebootSendTimeoutMs);
    // The board restarts without answering; nothing is awaited but its settling.
    link.SendLong(RebootRequest.data(), RebootRequest.size());
    WaitWithProgress(RebootSettleMs, std::nullopt);
    link.Close();
    link.FreeSysExBuffers();
}

} // namespace boardload
