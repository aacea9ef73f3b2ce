// The About box's identity query: the board identified again without touching the session's own
// link, so that the session's state stays as the last detection left it.

#include "boardload/flash_switch_box.h"
#include "boardload/loader_session.h"
#include "boardload/resources.h"

namespace boardload {

IdentityQuery LoaderSession::queryIdentity(std::uint32_t& packetSizeShown, LinkNotices& notices,
                                           QuestionAsker& questions) {
    BoardLink queryLink(systems);
    queryLink.SetNotices(notices);
    // A link that does not open lets the identity request fail, which is the answer shown; only
    // the result tells the two apart.
    const bool opened = queryLink.Open(linkSelector, SpeedStandard);
    queryLink.DiscardInput();
    queryLink.AllocSysExBuffers();

    IdentityQuery query{IdentityResult{opened ? Outcome::NoBoard : Outcome::LinkFailed},
                        text(Text::NoIdentityAnswer)};
    BoardIdentity identity;
    if (RequestIdentity(queryLink, identity)) {
        IdentityTargets targets;
        targets.packetSize = &packetSizeShown;
        FlashSwitchBox box(questions);
        const std::string name =
            InterpretIdentity(identity, destinationAddress, board, targets, box);
        query = {IdentityResult{Outcome::BoardFound, identity}, name + identityDetails(identity)};
    }
    queryLink.FreeSysExBuffers();
    queryLink.Close();
    return query;
}

} // namespace boardload
