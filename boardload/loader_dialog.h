#pragma once
// The loader's main window: the interface and device choice, the detected board, the memory
// type, the destination and the file, and the Update that writes the file into the board. Its
// file analysis lives in fileanalysis.cpp, its update procedure in update.cpp. Each operation
// leaves its typed result (operation_result.h) in a member beside the texts it shows.

#include "boardload/control_ids.h"
#include "boardload/device_names.h"
#include "boardload/dialog.h"
#include "boardload/file.h"
#include "boardload/link.h"
#include "boardload/operation_result.h"
#include "boardload/protocol.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace boardload {

class LoaderDialog : public Dialog {
public:
    // The window reads the files it is given by name from this store: the disks' on a desktop,
    // the page's memory in a browser.
    LoaderDialog(const LinkSystems& systems, FileStore& files);

    bool OnInitDialog() override;
    void OnCommand(int controlId, Notification notification) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;
    void OnSystemCommand(unsigned commandId) override;

    // ---- Interface and board (loader_dialog.cpp) ----
    bool ComposeLinkSelector();
    bool DetectBoard();
    void RebuildDeviceLists();
    void SetInterfaceControlsEnabled(bool enabled);
    void BrowseForFile();
    void OnMidiInterfaceClicked();
    void OnSerialInterfaceClicked();
    void TestMidiInputOpen();

    // ---- The chosen file (fileanalysis.cpp) ----
    void InspectChosenFile();
    bool RefreshFileState(unsigned flags);
    bool CheckBeforeUpdate();
    // CheckBeforeUpdate's last steps: the confirmations and address rules, then whether the file
    // fits the memory from its destination.
    bool CheckAddressRules(bool firmware, bool downgrade);
    bool CheckFitsMemory(std::uint64_t words);

    // ---- The update (update.cpp) ----
    void OnUpdateButton();
    // True when the whole file was written.
    bool UploadFile(int progressBarId, int memoryTypeComboId);
    // Sleeps on the clock until the time is up or a cancel request comes, stepping the bar once a
    // second when one is given.
    void WaitWithProgress(std::uint32_t milliseconds, std::optional<int> progressBarId);
    bool PollAbort();

    // ---- The tools (about_dialog.cpp, read_back_dialog.cpp, reboot.cpp) ----
    void ShowAbout();
    void RebootBoard();
    void OpenReadBack();

    // ---- The data packet size (loader_dialog.cpp) ----
    // The words per data packet an Update starts from, as the window's start, its last
    // identification or the About dialog left it: 128 at start, always within 2..256.
    std::uint32_t DataPacketSize() const { return dataPacketSize; }
    // False, leaving the size as it was, for a value outside 2..256.
    bool SetDataPacketSize(std::uint32_t words);

    static constexpr unsigned validateDestination = 1;
    static constexpr unsigned proposeFromHeader = 2;

    // ---- Window state; the start-up sets filePath and destinationAddress before the run ----
    bool interfaceControlsEnabled = true;
    std::uint32_t destinationAddress = 0;
    std::uint32_t maxDestinationAddress = 0x2000000;
    std::string filePath;
    std::uint16_t memoryTypeIndex = 1;
    std::uint32_t linkSelector = 0;
    BoardLink link;
    std::string boardInfoText;
    // firmwareUpdateAllowed, writeBaseOverride, boardFwMajor and boardFwMinor, as the last
    // identification left them.
    BoardState board;
    // The identity the last identification reported; its 0xFF values when no board answered.
    BoardIdentity boardIdentity;
    bool firmwareUpdatePending = false;
    bool keepDeviceChoice = false;
    int fileFwMinor = 0;
    int fileFwMajor = 0;
    std::uint32_t packetSize = DefaultDataPacketSize;
    bool shortPacketForm = false;
    int midiInIndex = -1;
    int midiOutIndex = -1;
    int comPortIndex = -1;

    // ---- What the operations found; none before the first one ran ----
    // The last detection that opened (or tried to open) the link.
    std::optional<IdentityResult> detectionResult;
    // The last Update, from its button to the look for the board after a firmware image.
    std::optional<UpdateResult> updateResult;
    // The last Reboot: RebootSent, LinkFailed, or TransferFailed when the link had no buffer.
    std::optional<Outcome> rebootResult;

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

    void BuildDeviceLists(bool firstTime);
    // BuildDeviceLists' steps: the serial ports' list, its number of ports returned; then the
    // interface the window offers and the devices it chooses.
    int fillSerialList(bool keep);
    struct MidiPairs {
        DevicePreference outputs;
        DevicePreference inputs;
        bool bothSides; // outputs and inputs to choose from
    };
    void chooseInterface(bool firstTime, bool keep, const MidiPairs& midi, int ports);
    void ProposeDestination(std::uint32_t address);
    void RunFirmwareRestartCheck(bool transferSucceeded);
    // Leaves the result of an Update stopped before its transfer; false, for the check that
    // stops it to return.
    bool stopUpdate(Outcome why);
    // Tells the host; a cancel request that no wait of the phase took ends with it, and one made
    // before an Update's first phase (a Ctrl-C as the detection ended) is not the phase's.
    void enterPhase(UpdatePhase next);
    // Leaves the look for the restarted board undone, the user having stopped it.
    void leaveRestartUnchecked(FirmwareRestart& restart, const std::string& transferText);
    MessageResult Warn(const std::string& text, const std::string& caption, MessageButtons buttons);

    LinkSystems systems;
    FileStore& files;
    // Enable states of the interface controls noted when the transfer disabled them.
    std::map<int, bool> interfaceStatesBeforeBusy;
    std::uint32_t dataPacketSize = DefaultDataPacketSize;
    UpdatePhase phase = UpdatePhase::None;
};

} // namespace boardload
