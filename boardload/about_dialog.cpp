/*
 * Fills the About dialog, checks its packet size field and asks the board for its identity through
 * the session of the owning window. The accepted size lives in packetSizeField; opening the
 * dialog, a valid OK and a successful query each pass it on to the session. The owner may be null:
 * the dialog then keeps the size to itself and the query returns without doing anything. The
 * window's own About command is handled here too, and runs the dialog modally.
 */
#include "boardload/about_dialog.h"

#include "boardload/fileanalysis.h"
#include "boardload/flash_switch_box.h"
#include "boardload/loader_dialog.h"
#include "boardload/protocol.h"
#include "boardload/text_format.h"

#include <algorithm>
#include <limits>

namespace boardload {

namespace {

// Blanks are dropped at both ends only, so " 64 " reads as 64 while "6 4", "+64" and "-1" give
// nothing, as does a blank text.
std::optional<std::uint64_t> readDecimal(const std::string& text) {
    constexpr const char* Blanks = " \t";
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const auto last = text.find_last_not_of(Blanks);
    std::uint64_t value = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // Anything past 32 bits is out of range all the same; stop before the sum overflows.
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                        std::numeric_limits<std::uint32_t>::max() + 1ull);
    }
    return value;
}

} // namespace

// A text that is no number and a number out of range get different messages: "12a" the first,
// "300" the second. Exactly one of words and message is filled.
PacketSizeReading ReadPacketSizeField(const std::string& fieldText) {
    const auto value = readDecimal(fieldText);
    if (!value) {
        return {std::nullopt, text(Text::NotAPositiveInteger)};
    }
    if (*value < MinDataPacketSize || *value > MaxDataPacketSize) {
        return {std::nullopt, format(text(Text::PacketSizeOutOfRange).c_str(), MinDataPacketSize,
                                     MaxDataPacketSize)};
    }
    return {static_cast<std::uint32_t>(*value), {}};
}

// ---- About -----------------------------------------------------------------------------------

AboutDialog::AboutDialog(LoaderDialog* owner)
    : Dialog(IdAboutDialog), dateText(text(Text::ReleaseDate)), versionText(text(Text::Version)),
      packetSizeField(owner != nullptr ? owner->session().DataPacketSize() : DefaultDataPacketSize),
      ownerDialog(owner) {}

bool AboutDialog::OnInitDialog() {
    ExchangeToControls();
    return true;
}

// Also hands packetSizeField to the session, so a size set on the dialog before it opens takes
// effect without an OK.
void AboutDialog::ExchangeToControls() {
    DialogHost& dialog = host();
    dialog.setControlText(IdAboutDateText, dateText);
    dialog.setControlText(IdAboutBoardText, boardText);
    dialog.setControlText(IdAboutVersionText, versionText);
    dialog.setControlText(IdPacketSizeField, format("%u", packetSizeField));
    storePacketSize();
}

void AboutDialog::storePacketSize() {
    if (ownerDialog != nullptr) {
        ownerDialog->session().SetDataPacketSize(packetSizeField);
    }
}

// On a bad text it returns false with nothing stored, and the focus goes back to the field for
// another try.
bool AboutDialog::OnOk() {
    const PacketSizeReading reading = ReadPacketSizeField(host().controlText(IdPacketSizeField));
    if (!reading.words) {
        host().messageBox(reading.message, "", MessageButtons::Ok, MessageIcon::Warning);
        host().focusControl(IdPacketSizeField);
        return false;
    }
    // Must come before the store, which reads this member and not the control.
    packetSizeField = *reading.words;
    storePacketSize();
    return true;
}

void AboutDialog::OnCommand(int controlId, Notification notification) {
    if (controlId == IdSyxIdButton && notification == Notification::Clicked) {
        QueryBoardIdentity();
    }
}

// The size field and its label take the place of the board text; QueryBoardIdentity swaps them
// back. The query button appears only with an owner, whose session the query needs.
void AboutDialog::RevealExpertControls() {
    DialogHost& dialog = host();
    dialog.showControl(IdAboutBoardText, false);
    dialog.showControl(IdPacketSizeField, true);
    dialog.showControl(IdPacketSizeLabel, true);
    if (ownerDialog != nullptr) {
        dialog.showControl(IdSyxIdButton, true);
    }
}

// Asks with packetSizeField, the last accepted size; an edit not yet confirmed by OK plays no
// part. The board text line shows first the progress text, then the answer.
void AboutDialog::QueryBoardIdentity() {
    if (ownerDialog == nullptr) {
        return;
    }
    DialogHost& dialog = host();
    ownerDialog->ComposeLinkSelector();
    dialog.showControl(IdPacketSizeField, false);
    dialog.showControl(IdPacketSizeLabel, false);
    dialog.showControl(IdSyxIdButton, false);
    dialog.showControl(IdAboutBoardText, true);
    dialog.setControlText(IdAboutBoardText, text(Text::IdentityQueryUnderWay));
    // Its boxes go over this dialog, the one in front.
    const IdentityQuery query =
        ownerDialog->session().queryIdentity(packetSizeField, dialog, dialog);
    identityQueryResult = query.result;
    if (query.result.outcome == Outcome::BoardFound) {
        // The field keeps its text: OK afterwards stores what it shows.
        storePacketSize();
    }
    dialog.setControlText(IdAboutBoardText, query.text);
}

// ---- The window's About entry ---------------------------------------------------------------

void LoaderDialog::OnSystemCommand(unsigned commandId) {
    // System menu commands may carry extra bits in their low four, so these are masked off: 0x10
    // and 0x13 both open the dialog.
    if ((commandId & 0xFFF0) == IdAboutCommand) {
        ShowAbout();
    }
}

void LoaderDialog::ShowAbout() {
    AboutDialog about(this);
    // Set before the modal run, as the dialog copies it to its control when it opens.
    about.boardText = loader.boardInfoText;
    host().runModal(about);
}

} // namespace boardload
