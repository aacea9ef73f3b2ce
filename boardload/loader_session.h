#pragma once
// The loader's procedures with the board and the chosen file, beneath every face: the detection
// on a chosen link, the file checks with their questions, the Update with its progress and typed
// result, the Reboot, and the packet size the About box sets. A face hands it the user's choices
// as values and draws what it shows through its LoaderView; each operation leaves its typed
// result (operation_result.h) in a member beside the texts it showed.

#include "boardload/device_lists.h"
#include "boardload/file.h"
#include "boardload/link.h"
#include "boardload/loader_view.h"
#include "boardload/operation_result.h"
#include "boardload/protocol.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace boardload {

// A memory type's name (0 RAM, 1 flash), as the memory type's list shows it.
std::string memoryTypeText(std::uint16_t index);

struct IdentityQuery {
    IdentityResult result;
    std::string text; // the board's name and identity lines, or why there is none
};

class LoaderSession {
public:
    // The session reads the files it is given by name from this store: the disks' on a desktop,
    // the page's memory in a browser. The link's own failures go to the view.
    LoaderSession(const LinkSystems& systems, FileStore& files, LoaderView& view);

    // ---- The start, in the window's order: the session's settings reset (before the device
    // lists), the destination shown, and after the first detection the file's state ----
    void beginStart();
    void showStartDestination();
    void refreshAfterStart();
    // The whole start for a face without device lists of its own, on the device that choose()
    // gives when asked in the lists' place (none: nothing to detect on).
    void start(const std::function<std::optional<std::uint32_t>()>& choose);

    // ---- The devices and the board (loader_session.cpp) ----
    // The machine's MIDI devices and the serial ports that open; a device refused to the user is
    // told of in a box, since it is there and yet missing from the lists.
    DeviceLists listDevices();
    // The devices listed, and the start's automatic choice among them.
    DeviceLook lookForDevices();
    // A serial port named by the user, taken as the lists take one: its selector when it opens;
    // none when it does not, told of in a box when it is refused to the user.
    std::optional<std::uint32_t> namedSerialPort(unsigned portNumber);
    // Identifies the board on linkSelector, showing what it found; false when the link did not
    // open.
    bool DetectBoard();

    // ---- The chosen file (file_checks.cpp) ----
    // The file chosen by the user (the file dialog, a drop, the command line): its checks, its
    // name and state shown, its destination proposed.
    void chooseFile(const std::string& path);
    // The memory type the user chose (0 RAM, 1 flash), shown by the view (again, where the user
    // chose it in the view).
    void chooseMemoryType(std::uint16_t index) { showMemoryType(index); }
    // The destination address as the user typed it ("0x80000"), which the Update checks.
    void chooseDestination(const std::string& text) { destinationShown = text; }
    void InspectChosenFile();
    bool RefreshFileState(unsigned flags);
    bool CheckBeforeUpdate();
    // CheckBeforeUpdate's last steps: the confirmations and address rules, then whether the file
    // fits the memory from its destination.
    bool CheckAddressRules(bool firmware, bool downgrade);
    bool CheckFitsMemory(std::uint64_t words);

    static constexpr unsigned validateDestination = 1;
    static constexpr unsigned proposeFromHeader = 2;

    // ---- The update (update.cpp) ----
    // The Update: the link opened, the file checked (asking its questions), the file written
    // with progress, and after a firmware image the look for the restarted board.
    void update();
    // True when the whole file was written.
    bool UploadFile();
    // Sleeps on the clock until the time is up or a cancel request comes, stepping the bar once a
    // second when asked to.
    void WaitWithProgress(std::uint32_t milliseconds, bool showProgress);
    bool PollAbort();

    // ---- The About box's identity query (identity_query.cpp) ----
    // The identity request on the session's link selector through a link of its own, whose
    // failures go to `notices` and questions to `questions` (the About box's, over the window):
    // what it found and the text the box shows. A board that sets its packet size sets
    // `packetSize` (the box's field), not the session's.
    IdentityQuery queryIdentity(std::uint32_t& packetSize, LinkNotices& notices,
                                QuestionAsker& questions);

    // ---- The Reboot (reboot.cpp) ----
    void reboot();

    // ---- The data packet size (loader_session.cpp) ----
    // The words per data packet an Update starts from, as the start, the last identification or
    // the About dialog left it: 128 at start, always within 2..256.
    std::uint32_t DataPacketSize() const { return dataPacketSize; }
    // False, leaving the size as it was, for a value outside 2..256.
    bool SetDataPacketSize(std::uint32_t words);

    // Whether the last identification left the memory type to the user.
    bool memoryChoiceOpen() const { return memoryOpen; }
    // The memory type the face shows.
    std::uint16_t shownMemoryType() const { return memoryTypeShown; }
    // The status lines shown last: after an Update, its result line.
    const std::string& shownStatus() const { return statusShown; }

    // ---- The state; the start-up sets filePath and destinationAddress before the run ----
    std::uint32_t destinationAddress = 0;
    std::uint32_t maxDestinationAddress = 0x2000000;
    std::string filePath;
    std::uint16_t memoryTypeIndex = 1;
    // The link the face's device choice composed (link.h); 0 before one.
    std::uint32_t linkSelector = 0;
    BoardLink link;
    std::string boardInfoText;
    // firmwareUpdateAllowed, writeBaseOverride, boardFwMajor and boardFwMinor, as the last
    // identification left them.
    BoardState board;
    // The identity the last identification reported; its 0xFF values when no board answered.
    BoardIdentity boardIdentity;
    bool firmwareUpdatePending = false;
    int fileFwMinor = 0;
    int fileFwMajor = 0;
    std::uint32_t packetSize = DefaultDataPacketSize;
    bool shortPacketForm = false;

    // ---- What the operations found; none before the first one ran ----
    // The last detection that opened (or tried to open) the link.
    std::optional<IdentityResult> detectionResult;
    // The last Update, from its start to the look for the board after a firmware image.
    std::optional<UpdateResult> updateResult;
    // The last Reboot: RebootSent, LinkFailed, or TransferFailed when the link had no buffer.
    std::optional<Outcome> rebootResult;

    LinkSystems& linkSystems() { return systems; }

private:
    // One run of UploadFile and its steps (update.cpp); a step returns false when the transfer
    // ends there, failed or aborted.
    struct Transfer;
    bool ChangeSerialSpeed(Transfer& transfer);
    bool IdentifyForTransfer(Transfer& transfer);
    bool EraseRange(Transfer& transfer);
    bool SendPackets(Transfer& transfer);
    // SendPackets' steps: the next packet's words read from the file into the buffer, padded as
    // the board takes them (the words to send; none when the file could not give them), and
    // that packet sent again after each NACK until the board takes it.
    std::optional<std::uint32_t> ReadPacket(Transfer& transfer, std::uint32_t packetWords);
    bool SendUntilAnswered(Transfer& transfer, std::uint32_t count);

    // A serial port as the lists take it: its entry when it opens; a refusal noted in denied.
    std::optional<SerialEntry> probeSerialPort(BoardLink& probe, unsigned portNumber,
                                               std::vector<DeniedDevice>& denied);
    void warnDenied(const std::vector<DeniedDevice>& denied);
    void ProposeDestination(std::uint32_t address);
    // What the view shows, noted where a later step reads it back.
    void showStatus(const std::string& text);
    void showDestinationText(const std::string& text);
    void showMemoryType(std::uint16_t index);
    void offerMemoryChoice(bool open);
    void RunFirmwareRestartCheck(bool transferSucceeded);
    // Leaves the result of an Update stopped before its transfer; false, for the check that
    // stops it to return.
    bool stopUpdate(Outcome why);
    // Tells the view; a cancel request that no wait of the phase took ends with it, and one made
    // before an Update's first phase (a Ctrl-C as the detection ended) is not the phase's.
    void enterPhase(UpdatePhase next);
    // Leaves the look for the restarted board undone, the user having stopped it.
    void leaveRestartUnchecked(FirmwareRestart& restart, const std::string& transferText);
    MessageResult Warn(const std::string& text, const std::string& caption, MessageButtons buttons);

    LinkSystems systems;
    FileStore& files;
    LoaderView& face;
    std::uint32_t dataPacketSize = DefaultDataPacketSize;
    UpdatePhase phase = UpdatePhase::None;
    // What the destination field and the memory type combo show, as the user left them.
    std::string destinationShown;
    std::uint16_t memoryTypeShown = 1;
    bool memoryOpen = true;
    // The status line last shown, which a look for the restarted board keeps.
    std::string statusShown;
};

} // namespace boardload
