#pragma once
// The About dialog with its hidden expert controls: the data packet size and the board's identity
// query. The window's About entry (LoaderDialog::OnSystemCommand, ShowAbout) is defined beside it.

#include "boardload/control_ids.h"
#include "boardload/dialog.h"
#include "boardload/link.h"
#include "boardload/operation_result.h"
#include "boardload/resources.h"

#include <cstdint>
#include <optional>
#include <string>

namespace boardload {

class LoaderDialog;

// ---- The packet size field -------------------------------------------------------------------

// A field's text as a number of words per data packet: a decimal number within 2..256, blanks
// around it allowed. Anything else gives the validation message to show, the field staying as it
// is; the console reads its --packet-size through the same rule.
struct PacketSizeReading {
    std::optional<std::uint32_t> words;
    std::string message; // set when words is empty
};
PacketSizeReading ReadPacketSizeField(const std::string& text);

// ---- About -----------------------------------------------------------------------------------

class AboutDialog : public Dialog {
public:
    // The identity query is the owner's session's. The packet size field starts at the owner's
    // size, or at 128 without an owner.
    explicit AboutDialog(LoaderDialog* owner);

    bool OnInitDialog() override;
    void OnCommand(int controlId, Notification notification) override;
    bool OnOk() override;
    void OnBackgroundPressed() override { RevealExpertControls(); }

    void RevealExpertControls();
    void QueryBoardIdentity();

    std::string dateText;
    std::string boardText;
    std::string versionText;
    std::uint32_t packetSizeField;
    // The window whose interface choice and board state the identity query uses, and whose
    // packet size the field sets; without one the query is not offered.
    LoaderDialog* const ownerDialog;
    // What the last identity query found; none before the first.
    std::optional<IdentityResult> identityQueryResult;

private:
    void ExchangeToControls();
    // Gives the owner the field's size.
    void storePacketSize();
};

} // namespace boardload
