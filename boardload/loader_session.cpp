#include "boardload/loader_session.h"

#include "boardload/control_states.h"
#include "boardload/device_access.h"
#include "boardload/flash_switch_box.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"

#include <algorithm>

namespace boardload {

namespace {

constexpr unsigned serialPortsProbed = 10;

std::vector<std::string> midiNames(MidiSystem& midi, bool inputs, DevicePreference& found) {
    std::vector<std::string> names(inputs ? midi.inputCount() : midi.outputCount());
    for (unsigned i = 0; i < names.size(); ++i) {
        names[i] = inputs ? midi.inputName(i) : midi.outputName(i);
        notePreference(found, static_cast<int>(i), names[i]);
    }
    return names;
}

} // namespace

std::string memoryTypeText(std::uint16_t index) {
    return text(index == 0 ? Text::RamMemoryType : Text::FlashMemoryType);
}

LoaderSession::LoaderSession(const LinkSystems& linkSystems, FileStore& chosenFiles,
                             LoaderView& view)
    : link(linkSystems), systems(linkSystems), files(chosenFiles), face(view) {
    // The link's boxes go to the face, whose window may not exist yet, as in the Qt program.
    systems.messages = &face;
    link.SetNotices(face);
}

void LoaderSession::beginStart() {
    packetSize = DefaultDataPacketSize;
    SetDataPacketSize(DefaultDataPacketSize);
    linkSelector = 0;
    maxDestinationAddress = 0x2000000;
}

void LoaderSession::showStartDestination() {
    showDestinationText(format("0x%lx", static_cast<unsigned long>(destinationAddress)));
    boardInfoText.clear();
}

void LoaderSession::refreshAfterStart() {
    RefreshFileState(filePath.empty() ? validateDestination : proposeFromHeader);
}

void LoaderSession::start(const std::function<std::optional<std::uint32_t>()>& choose) {
    beginStart();
    const std::optional<std::uint32_t> device = choose();
    showStartDestination();
    if (device) {
        linkSelector = *device;
        DetectBoard();
    }
    refreshAfterStart();
}

DeviceLook LoaderSession::lookForDevices() {
    DeviceLook look{.lists = listDevices(), .choice = std::nullopt, .selector = std::nullopt};
    look.choice = automaticChoice(look.lists);
    if (look.choice) {
        look.selector = selectorOf(*look.choice, look.lists);
    }
    return look;
}

DeviceLists LoaderSession::listDevices() {
    DeviceLists lists;
    lists.midiInputs = midiNames(systems.midi, true, lists.inputs);
    lists.midiOutputs = midiNames(systems.midi, false, lists.outputs);
    std::vector<DeniedDevice> denied;
    if (std::optional<DeniedDevice> sequencer = systems.midi.deniedAccess()) {
        denied.push_back(*sequencer);
    }
    BoardLink probe(systems);
    for (unsigned port = 1; port <= serialPortsProbed; ++port) {
        if (std::optional<SerialEntry> entry = probeSerialPort(probe, port, denied)) {
            lists.serialPorts.push_back(*entry);
        }
    }
    std::stable_sort(lists.serialPorts.begin(), lists.serialPorts.end(),
                     [](const SerialEntry& left, const SerialEntry& right) {
                         return sortedListOrder(left.text, right.text);
                     });
    warnDenied(denied);
    return lists;
}

std::optional<std::uint32_t> LoaderSession::namedSerialPort(unsigned portNumber) {
    std::vector<DeniedDevice> denied;
    BoardLink probe(systems);
    const bool opens = probeSerialPort(probe, portNumber, denied).has_value();
    warnDenied(denied);
    return opens ? std::optional(makeSerialSelector(portNumber)) : std::nullopt;
}

std::optional<SerialEntry> LoaderSession::probeSerialPort(BoardLink& probe, unsigned portNumber,
                                                          std::vector<DeniedDevice>& denied) {
    if (!probe.Open(makeSerialSelector(portNumber), SpeedUntouched)) {
        if (std::optional<DeniedDevice> refused = systems.serial.deniedAccess(portNumber)) {
            denied.push_back(*refused);
        }
        return std::nullopt;
    }
    // The COM name the link selects by, and beside it the name the user knows the port by on
    // this system, where it has one.
    const std::string systemName = systems.serial.systemName(portNumber);
    const std::string comName = probe.DeviceName();
    probe.Close();
    return SerialEntry{portNumber,
                       systemName.empty() ? comName : comName + " (" + systemName + ")"};
}

void LoaderSession::warnDenied(const std::vector<DeniedDevice>& denied) {
    // Such a device is there, so the user is told why it is missing from the lists.
    for (const DeniedDevice& device : denied) {
        Warn(deniedAccessText(device), ApplicationTitle, MessageButtons::Ok);
    }
}

bool LoaderSession::DetectBoard() {
    board.firmwareUpdateAllowed = false;
    board.writeBaseOverride = 0;
    board.boardFwMajor = board.boardFwMinor = -1;
    boardIdentity = BoardIdentity{};
    memoryTypeIndex = MemoryTypeUndecided;
    shortPacketForm = false;

    bool opened = link.Open(linkSelector, SpeedStandard);
    if (!opened) {
        boardInfoText = text(Text::DevicesNotOpened);
        detectionResult = IdentityResult{Outcome::LinkFailed};
    } else {
        link.DiscardInput();
        link.AllocSysExBuffers();
        BoardIdentity& identity = boardIdentity;
        if (!RequestIdentity(link, identity)) {
            boardInfoText = text(Text::NoBoard);
            // Taken here, so that it cuts no later wait.
            const bool stopped = systems.clock.wakeup().takeCancel();
            detectionResult =
                IdentityResult{stopped ? Outcome::Stopped : Outcome::NoBoard, identity};
            offerMemoryChoice(true);
        } else {
            FlashSwitchBox box(face);
            std::string name =
                InterpretIdentity(identity, destinationAddress, board,
                                  {&packetSize, &memoryTypeIndex, &shortPacketForm}, box);
            if (packetSize != DataPacketSize()) {
                SetDataPacketSize(packetSize);
            }
            if (!name.empty()) {
                showMemoryType(memoryTypeIndex);
                offerMemoryChoice(false);
            } else {
                offerMemoryChoice(true);
            }
            boardInfoText = BuildBoardDescription(identity, name);
            detectionResult = IdentityResult{Outcome::BoardFound, identity};
            if (shortPacketForm) {
                SendPostIdentifyNotice(link, 0);
            }
        }
        link.FreeSysExBuffers();
    }
    link.Close();
    RefreshFileState(0);
    return opened;
}

bool LoaderSession::SetDataPacketSize(std::uint32_t words) {
    if (words < MinDataPacketSize || words > MaxDataPacketSize) {
        return false;
    }
    dataPacketSize = words;
    return true;
}

void LoaderSession::showStatus(const std::string& text) {
    statusShown = text;
    face.showStatus(text);
}

void LoaderSession::showDestinationText(const std::string& text) {
    destinationShown = text;
    face.showDestination(text);
}

void LoaderSession::showMemoryType(std::uint16_t index) {
    memoryTypeShown = index;
    face.showMemoryType(index);
}

void LoaderSession::offerMemoryChoice(bool open) {
    memoryOpen = open;
    face.offerMemoryChoice(open);
}

MessageResult LoaderSession::Warn(const std::string& text, const std::string& caption,
                                  MessageButtons buttons) {
    return face.ask({text, caption, buttons, MessageIcon::Warning});
}

} // namespace boardload
