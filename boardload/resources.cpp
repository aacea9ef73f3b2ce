/*
 * Keeps the loader's texts and the layouts of its dialogs in constant arrays and answers lookups
 * into them. A text is found by binary search over one table sorted by id, so the order of that
 * table is a precondition that the build itself checks. Dialogs and their controls are found by a
 * plain walk that hands out pointers into the arrays, where null means no match. Nothing here
 * changes at run time, so the pointers and spans given out stay valid as long as the program runs.
 */
#include "boardload/resources.h"

#include "boardload/control_ids.h"

#include <algorithm>
#include <array>

namespace boardload {

namespace {

// The enum is scoped and does not turn into a number by itself, so the cast is made here once for
// the whole table. The entry keeps the pointer it is given; that is enough for string literals,
// which live as long as the program, but not for a temporary buffer.
constexpr StringEntry entry(Text name, const char* text) {
    return {static_cast<unsigned>(name), text};
}

// A new text goes where its enum value puts it, not at the end. The position says nothing about
// the id, since the numbers have gaps: 102 is followed by 104. Several texts are printf formats
// that callers pass on through text(), where the compiler no longer sees the literal and cannot
// check the arguments. A changed placeholder therefore needs its callers changed too: InSeconds
// has %ld and gets a long, AbortedWhileWriting takes two unsigned numbers and then a string.
constexpr auto Texts = std::to_array<StringEntry>({
    entry(Text::AboutMenuEntry, "&About Tonquill Loader  ..."),
    entry(Text::NoMidiOutDevice,
          "No MIDI OUT device installed on the system.\nPlease check your configuration."),
    entry(Text::NoFileSelected, "No file selected ..."),
    entry(Text::ChooseFileFirst, "Please, choose first a file !"),
    entry(Text::AddressNotHex, "Destination address is not a valid hex number.\nCheck it !"),
    entry(Text::FileGone, "selected file is no longer existing !"),
    entry(Text::ErasingFlash, "Wait Flash(s) to be erased ..."),
    entry(Text::Downloading, "downloading into memory ..."),
    entry(Text::WrittenIntoMemory, "written into memory"),
    entry(Text::ConfirmFirmwareUpdate,
          "You are going to update Firmware of your product !\n\tAre you sure ?"),
    entry(Text::NoMidiInDevice, "No MIDI IN device available !"),
    entry(Text::InterfaceNotOpened,
          "Unable to open specified communication device.\nTry an other one."),
    entry(Text::ProcessError, "! Error encountered during process !"),
    entry(Text::NoSerialPort,
          "No Serial Port installed on the system.\nPlease check your configuration."),
    entry(Text::AddressNotSectorStart,
          "The address is not a valid Flash Sector boundary\nfor the selected flash type.\n"
          "Modify the value of Destination Address !"),
    entry(Text::ElapsedTime, "Elapsed time"),
    entry(Text::UnknownAnswer, "Unknown SYX received !"),
    entry(Text::AnswerTimedOut, "! Timeout encountered !"),
    entry(Text::FirmwareUpdateNotSupported,
          "Firmware update not supported \nfor the connected board."),
    entry(Text::FirmwareAwayFromZero,
          "Seems to be a firmware file,\nbeen downloaded not at address 0.\n"
          "Press OK to continue.\n"),
    entry(Text::MaybeDowngrade,
          "Maybe downgrading firmware. Check the file !\n(%d.%02d -> %d.%02d)"),
    entry(Text::WaitingForFirmwareStart,
          "Waiting some seconds for firmware starting\nand devices enumerating..."),
    entry(Text::FirmwareUpgraded, "Firmware upgrade successful (%d.%02d -> %d.%02d)"),
    entry(Text::FirmwareDowngraded, "Firmware downgrade (%d.%02d -> %d.%02d)"),
    entry(Text::SwappingBaudRate, "Swapping BaudRate to 115200 ..."),
    entry(Text::BoardSilent, "Board does not answer !\nCheck the communication link interface."),
    entry(Text::EraseFailed, "Trouble in Flash erasing!\nMay check the hardware memories."),
    entry(Text::FirmwareAwayFromZeroChoice,
          "Seems to be a firmware file,\nbeen downloaded not at address 0.\n"
          "Press ABORT to cancel download.\nPress RETRY to force download at address 0.\n"
          "Press IGNORE to continue anyway.\n"),
    entry(Text::BaudRateNotSwapped, "Unable to swap to baud rate: 115200."),
    entry(Text::UnderOneSecond, "in less than 1 second"),
    entry(Text::DataInFirmwareArea,
          "Seems to be NOT a firmware file,\nbeen downloaded at address below 0x4000.\n"
          "OPERATION NOT ALLOWED !"),
    entry(Text::FileProblem, "Warning ! This file has problem!"),
    entry(Text::BoardAborted, "Board aborts operation !"),
    entry(Text::NacksInARow, "NACK received %d consecutively !"),
    entry(Text::RequestingIdentity, "Requesting Target IDs"),
    entry(Text::IdentityDetails,
          "\nCode= 0x%02X - Device= 0x%02X - Model= 0x%02X\nFirmware version= %s (0x%08X)"),
    entry(Text::FirmwareVersionLine, "\nFirmware version= %s (0x%08X)"),
    entry(Text::BadChecksumQuestion,
          "This file seems to be a firmware and its checksum is unvalid !\n"
          "Do you want to continue ?"),
    entry(Text::BadChecksum, "This file seems to be a firmware and its checksum is unvalid !"),
    entry(Text::RamMemoryType, "- RAM/SDRAM/E2PROM/DataFlash -"),
    entry(Text::FlashMemoryType, "- Flash -"),
    entry(Text::DevicesNotOpened, "Fail to open device(s)!Might be already in use."),
    entry(Text::NoBoardRestartIt,
          "No board detected. Press 'Refresh'.\nIf still not found, please restart the board: "
          "unplug/plug the USB cable.\n"),
    entry(Text::NoBoard, "No board detected."),
    entry(Text::GeneralBoard, "General board."),
    entry(Text::ReleaseDate, "Current: November 23, 2016"),
    entry(Text::Version, "0.9.1"),
    entry(Text::AbortUpdateQuestion, "Abort update process ?"),
    entry(Text::InSeconds, "in %ld s"),
    entry(Text::ErasedIn, " (erased %s)"),
    entry(Text::AbortedWhileWriting, "Update aborted by user: 0x%X of 0x%X words written\n%s"),
    entry(Text::AbortedBeforeWriting, "%s\nUpdate aborted by user%s: nothing written"),
    entry(Text::WhileErasing, " while erasing"),
    entry(Text::WordsWritten, "0x%X words %s"),
    entry(Text::FailedAfterWords, "{0x%X words %s}\n%s (@ [0x%X - 0x%X[ )"),
    entry(Text::FailedBeforeWords, "{%s}\n%s (@ [0x%X - 0x%X[ )"),
    entry(Text::NothingSent, "%s\n%s: nothing was sent."),
    entry(Text::FileEmpty, "The file is empty"),
    entry(Text::FileTooLarge, "The file is too large"),
    entry(Text::DownloadingWords, "%s (0x%lX words)"),
    entry(Text::DownloadingAt, "%s  (0x%08X)   "),
    entry(Text::RestartNotChecked,
          "Stopped while the board restarts: which firmware it runs now was not checked."),
    entry(Text::FirmwareNotUpdated, "Firmware not updated: the board still runs %d.%02d"),
    entry(Text::SwitchToFlashQuestion,
          "This product was registered with flash memory.\nSwitch to flash memory ?"),
    entry(Text::DeviceAccessDenied,
          "No permission to open %s: it belongs to the group %s.\nAdd yourself to that group "
          "(sudo usermod -aG %s $USER), then log out and in again."),
    entry(Text::DeviceOnlyForRoot,
          "No permission to open %s: only root may.\nA udev rule can give it a group of yours, "
          "as dialout for serial adapters and audio for sound devices."),
    entry(Text::WarningCaption, "Warning"),
    entry(Text::ErrorCaption, "Error"),
    entry(Text::DestinationErrorCaption, "Error - Destination Address"),
    entry(Text::OperationCanceledCaption, "Operation canceled"),
    entry(Text::MajorFailureCaption, "Major failure"),
    entry(Text::NoFileChosenCaption, "No File choosen"),
    entry(Text::FirmwareUpdatingCaption, "Firmware updating process"),
    entry(Text::FileSize, "Size: 0x%X words\n"),
    entry(Text::NotMidiInterface, "Not a MIDI interface selected !\nopen/Close test not done !"),
    entry(Text::NoMemoryForBuffer, "not enough memory for sys ex buffer"),
    entry(Text::NotAPositiveInteger, "Please enter a positive integer."),
    entry(Text::PacketSizeOutOfRange, "Please enter an integer between %u and %u."),
    entry(Text::IdentityQueryUnderWay, "Send SyxID request ..."),
    entry(Text::NoIdentityAnswer, "No answer !"),
    entry(Text::BeyondFlashEnd,
          "The file does not fit into the flash memory:\n0x%llX words from 0x%lx would run past "
          "its end at 0x%lx.\nOPERATION NOT ALLOWED !"),
    entry(Text::DoesNotFitFlash, "The file does not fit into the flash memory"),
});

// The lookup below depends on the order; the numbered texts come first.
static_assert(std::is_sorted(Texts.begin(), Texts.end(),
                             [](const StringEntry& a, const StringEntry& b) {
                                 // With a strict comparison two neighbours of equal id still count
                                 // as sorted. The check guards the order, not uniqueness; of two
                                 // such entries the lookup would return the first.
                                 return a.id < b.id;
                             }));
// Since the table is sorted, the number of entries below the limit is also the index of the first
// entry without a number of its own. The numbered texts run from 101 to 231 and make 47 entries,
// so AbortUpdateQuestion stands at index 47. The count follows by itself when a numbered text is
// added.
constexpr auto NumberedCount =
    static_cast<std::size_t>(std::count_if(Texts.begin(), Texts.end(), [](const StringEntry& e) {
        // AbortUpdateQuestion, at 1000, is the lowest key of the texts without a number. It has to
        // stay the lowest: a text of that kind given a smaller key would be counted in and show up
        // in stringTable().
        return e.id < static_cast<unsigned>(Text::AbortUpdateQuestion);
    }));

// ---- Dialog 100: About -------------------------------------------------------------------------

constexpr auto AboutControls = std::to_array<ControlTemplate>({
    {IdNone, ControlKind::Icon, "", {11, 17, 20, 20}},
    {IdNone, ControlKind::Label, "Tonquill Loader, by Quendal", {33, 9, 138, 8}},
    {IdNone, ControlKind::Label, "Firmware and sound loader for Q4 and Q6S", {39, 19, 139, 8}},
    {IdOk, ControlKind::DefaultButton, "OK", {178, 7, 32, 14}, StyleGroupStart},
    {IdAboutDateText, ControlKind::Label, "", {40, 30, 93, 8}, StyleAlignLeft},
    {IdAboutBoardText, ControlKind::Label, "", {20, 43, 180, 23}, StyleAlignCenter},
    {IdAboutVersionText, ControlKind::Label, "", {142, 30, 64, 8}, StyleAlignLeft},
    {IdPacketSizeField,
     ControlKind::Edit,
     "",
     {122, 43, 27, 12},
     StyleHidden | StyleBorder | StyleAutoScroll},
    {IdPacketSizeLabel,
     ControlKind::Label,
     "Data packet size:",
     {56, 44, 61, 11},
     StyleHidden | StyleAlignLeft},
    {IdSyxIdButton, ControlKind::PushButton, "SyxId", {159, 41, 41, 17}, StyleHidden},
});

// ---- Dialog 102: the loader window -------------------------------------------------------------

constexpr auto LoaderControls = std::to_array<ControlTemplate>({
    {IdNone, ControlKind::GroupBox, "Select interface", {7, 3, 227, 70}},
    {IdMidiRadio, ControlKind::RadioButton, "(USB) MIDI Device", {16, 16, 75, 8}, StyleGroupStart},
    {IdSerialRadio, ControlKind::RadioButton, "Serial port", {154, 16, 70, 8}},
    {IdNone, ControlKind::Label, "OUT", {10, 25, 15, 8}},
    {IdMidiOutCombo, ControlKind::DropDownList, "", {13, 34, 124, 57}, StyleGroupStart},
    {IdNone, ControlKind::Label, "IN", {12, 48, 9, 8}},
    {IdMidiInCombo, ControlKind::DropDownList, "", {13, 56, 124, 53}},
    {IdSerialCombo, ControlKind::DropDownList, "", {154, 33, 77, 58}, StyleSorted},
    {IdMidiOpenTest,
     ControlKind::PushButton,
     "MIDI open test",
     {145, 52, 50, 13},
     StyleHidden | StyleDisabled},
    {IdRefreshButton, ControlKind::DefaultButton, "Refresh", {100, 13, 47, 13}},
    {IdNone, ControlKind::GroupBox, "Target device", {7, 73, 227, 56}},
    {IdNone, ControlKind::Label, "Memory type:", {12, 86, 43, 11}},
    {IdMemoryTypeCombo, ControlKind::DropDownList, "", {57, 85, 166, 81}},
    {IdBoardInfo, ControlKind::Label, "", {58, 102, 171, 24}, StyleAlignLeft},
    {IdNone, ControlKind::GroupBox, "Action", {7, 131, 227, 77}},
    {IdProgressBar, ControlKind::ProgressBar, "", {10, 140, 220, 14}, StyleHidden | StyleSmooth},
    {IdFileNameLine,
     ControlKind::Label,
     "",
     {9, 142, 202, 11},
     StyleAlignCenter | StyleSunken | StyleNotify},
    {IdBrowseButton, ControlKind::PushButton, "...", {216, 140, 15, 15}},
    {IdDestinationLabel, ControlKind::Label, "Destination Address:", {26, 159, 66, 8}},
    {IdDestinationField, ControlKind::Edit, "", {98, 157, 61, 12}, StyleBorder | StyleAutoScroll},
    {IdReadBackButton, ControlKind::PushButton, "ReadBack", {192, 158, 38, 12}, StyleHidden},
    {IdUpdateButton, ControlKind::PushButton, "Update", {191, 165, 40, 13}},
    {IdStatusBox, ControlKind::Label, "", {8, 172, 182, 33}, StyleAlignCenter | StyleSunken},
    {IdRebootButton, ControlKind::PushButton, "Reboot", {191, 179, 40, 13}},
    {IdOk, ControlKind::PushButton, "Exit", {191, 193, 40, 13}},
});

// ---- Dialog 140: read-back ---------------------------------------------------------------------

constexpr auto ReadBackControls = std::to_array<ControlTemplate>({
    {IdOk, ControlKind::DefaultButton, "OK", {129, 54, 50, 14}, StyleHidden},
    {IdCancel, ControlKind::PushButton, "Cancel", {129, 69, 50, 14}, StyleHidden},
    {IdReadAddressField, ControlKind::Edit, "", {74, 38, 44, 13}, StyleBorder | StyleAutoScroll},
    {IdNone, ControlKind::Label, "On-board memory address", {12, 37, 60, 18}},
    {IdReadLengthField, ControlKind::Edit, "", {74, 62, 44, 12}, StyleBorder | StyleAutoScroll},
    {IdNone, ControlKind::Label, "Length                   (in 16 bits words)", {12, 61, 58, 15}},
    {IdStartReadBackButton, ControlKind::PushButton, "ReadBack", {127, 40, 48, 23}},
    {IdChooseTargetButton, ControlKind::PushButton, "...", {157, 7, 22, 20}},
    {IdTargetFileText,
     ControlKind::Label,
     "",
     {7, 8, 150, 17},
     StyleAlignCenter | StyleSunken | StyleNotify},
});

// Each template refers to its control array through a span, so a control added above is picked up
// without a count to adjust. The arrays have to keep static storage, because the span does not own
// them. Rectangles inside one dialog may overlap: in the loader window the progress bar at row
// 140, 14 units high, lies over the file name line at row 142, and the bar starts hidden. The
// packet size field of the About dialog shares its rows with the board text in the same way.
constexpr auto Dialogs = std::to_array<DialogTemplate>({
    {IdAboutDialog, "About Quendal Q4 Upload", 217, 73, "MS Sans Serif", 8,
     DialogPopup | DialogCaption | DialogSystemMenu | DialogModalFrame, AboutControls},
    {IdLoaderDialog, "Quendal Tonquill Loader", 242, 214, "MS Sans Serif", 8,
     DialogPopup | DialogCaption | DialogSystemMenu | DialogMinimizeBox | DialogModalFrame |
         DialogAppWindow,
     LoaderControls},
    {IdReadBackDialog, "Readback onboard memory", 186, 90, "MS Sans Serif", 8,
     DialogPopup | DialogCaption | DialogSystemMenu | DialogModalFrame, ReadBackControls},
});

} // namespace

// Gives a view of the table, not a copy. Entries with keys from 1000 on are left out, yet text()
// still finds them, because it searches the whole array.
std::span<const StringEntry> stringTable() {
    // first() requires a count no larger than the span; a count taken over the same array cannot
    // exceed it.
    return std::span(Texts).first(NumberedCount);
}

// Returns a string of its own, so the caller may change or keep it. A caller that needs a C string
// must hold the result while the pointer is in use; text(...).c_str() written directly as a call's
// argument is fine, since the temporary lives until the full expression ends.
std::string text(Text name) {
    // Text has unsigned as its underlying type, so the cast keeps the value and matches the ids
    // that entry() stored.
    const auto id = static_cast<unsigned>(name);
    // Stops at the first entry whose id is not below the key. For 104 that is the entry of
    // NoFileSelected itself; for 103, which has no entry, it is the same one. The comparison takes
    // an entry and a bare number, in that order, as lower_bound passes them, so no dummy entry has
    // to be built for the key.
    const auto found =
        std::lower_bound(Texts.begin(), Texts.end(), id,
                         [](const StringEntry& e, unsigned key) { return e.id < key; });
    // The end test must come first, because a key above the last id yields end(), which may not be
    // dereferenced. The id test then rejects a neighbour found in place of a missing key, as with
    // 103. Either miss gives an empty string, not an error.
    return found != Texts.end() && found->id == id ? found->text : std::string();
}

// The caller gets a pointer into the constant table and must not free it. 140 finds the read-back
// dialog; 128 is the icon's number, not a dialog's, and gives null.
const DialogTemplate* findDialogTemplate(int id) {
    // The loop variable has to be a reference: the address of a copy would dangle as soon as the
    // function returns.
    for (const DialogTemplate& dialog : Dialogs)
        if (dialog.id == id)
            return &dialog;
    // An unknown number is an ordinary result, so callers have to test the pointer before using
    // it.
    return nullptr;
}

// The dialog is part of the question because ids are not unique across dialogs: IdOk is the
// default button in About, the Exit button in the loader window and a hidden button in read-back.
const ControlTemplate* findControl(const DialogTemplate& dialog, int controlId) {
    // Many controls share IdNone, so it names none of them. Without this test a search for it in
    // the About dialog would return the icon, simply because that comes first.
    if (controlId == IdNone)
        return nullptr;
    // The span's elements are the entries of the control array itself, so the returned pointer
    // depends on that array and not on the DialogTemplate passed in. If an id stood twice in a
    // dialog, the earlier entry would win.
    for (const ControlTemplate& control : dialog.controls)
        if (control.id == controlId)
            return &control;
    // Also the result for an id that exists only in another dialog: IdCancel is listed for
    // read-back but not for the loader window.
    return nullptr;
}

} // namespace boardload
