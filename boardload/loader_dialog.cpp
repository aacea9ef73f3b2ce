#include "boardload/loader_dialog.h"

#include "boardload/device_names.h"
#include "boardload/flash_switch_box.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace boardload {

namespace {

constexpr unsigned serialPortsProbed = 10;

// A remembered selection survives a rebuild only while it still names an existing entry.
bool keepsRemembered(bool keep, int remembered, int count) {
    return keep && remembered != -1 && remembered < count;
}

// A serial list entry: the COM name the link selects by, and beside it the name the user knows
// the port by on this system, where it has one ("COM3 (/dev/ttyUSB0)").
std::string serialEntry(const std::string& comName, const std::string& systemName) {
    return systemName.empty() ? comName : comName + " (" + systemName + ")";
}

// The port number of a serial list entry. The list is sorted, so the number is read back from
// the entry rather than from its place.
std::optional<unsigned> portNumberOf(const std::string& entry) {
    unsigned number = 0;
    int end = 0;
    if (std::sscanf(entry.c_str(), "COM%u%n", &number, &end) != 1 || number > 0xFF) {
        return std::nullopt;
    }
    const std::string rest = entry.substr(static_cast<std::size_t>(end));
    if (!rest.empty() && rest.rfind(" (", 0) != 0) {
        return std::nullopt;
    }
    return number;
}

// One of the MIDI lists: its combo, how many devices it lists, and whether they are inputs.
struct MidiList {
    int comboId;
    unsigned count;
    bool inputs;
};

// Fills the list with the devices' names, or the text for none; selects the remembered entry, or
// none (-1) the one the names prefer. What the names tell of the board's devices.
DevicePreference fillMidiList(DialogHost& window, MidiSystem& midi, const MidiList& list,
                              int remembered) {
    DevicePreference found;
    window.comboClear(list.comboId);
    if (list.count == 0) {
        window.comboAdd(list.comboId,
                        text(list.inputs ? Text::NoMidiInDevice : Text::NoMidiOutDevice));
    }
    for (unsigned i = 0; i < list.count; ++i) {
        std::string name = list.inputs ? midi.inputName(i) : midi.outputName(i);
        window.comboAdd(list.comboId, name);
        notePreference(found, static_cast<int>(i), name);
    }
    window.comboSelect(list.comboId, remembered >= 0 ? remembered : std::max(found.fallback, 0));
    return found;
}

// Receives nothing worth keeping: the open test only proves that the input can be opened.
class DiscardingSink final : public MidiInputSink {
public:
    void onShortMessage(std::uint32_t /*packed*/) override {}
    void onLongMessage(const std::uint8_t* /*bytes*/, std::size_t /*count*/) override {}
};

} // namespace

LoaderDialog::LoaderDialog(const LinkSystems& linkSystems, FileStore& chosenFiles)
    : Dialog(IdLoaderDialog), loader(linkSystems, chosenFiles, *this) {}

bool LoaderDialog::OnInitDialog() {
    DialogHost& window = host();
    if (const std::string aboutEntry = text(Text::AboutMenuEntry); !aboutEntry.empty()) {
        window.appendSystemMenuEntry(IdAboutCommand, aboutEntry);
    }
    window.acceptDroppedFiles(true);
    loader.beginStart();
    BuildDeviceLists(true);

    window.comboClear(IdMemoryTypeCombo);
    window.comboAdd(IdMemoryTypeCombo, memoryTypeText(0));
    window.comboAdd(IdMemoryTypeCombo, memoryTypeText(1));
    window.comboSelect(IdMemoryTypeCombo, 1);
    loader.showStartDestination();

    keepDeviceChoice = false;
    comPortIndex = midiOutIndex = midiInIndex = -1;
    DetectBoard();
    interfaceControlsEnabled = true;
    handOverMemoryType();
    loader.refreshAfterStart();
    return true;
}

void LoaderDialog::OnCommand(int controlId, Notification notification) {
    if (notification == Notification::SelectionChanged) {
        if (controlId == IdMidiOutCombo || controlId == IdMidiInCombo ||
            controlId == IdSerialCombo) {
            DetectBoard();
        } else if (controlId == IdMemoryTypeCombo) {
            handOverMemoryType();
        }
        return;
    }
    switch (controlId) {
    case IdBrowseButton:
    case IdFileNameLine:
        BrowseForFile();
        break;
    case IdMidiRadio:
        OnMidiInterfaceClicked();
        break;
    case IdSerialRadio:
        OnSerialInterfaceClicked();
        break;
    case IdRefreshButton:
        RebuildDeviceLists();
        break;
    case IdMidiOpenTest:
        TestMidiInputOpen();
        break;
    case IdUpdateButton:
        OnUpdateButton();
        break;
    case IdRebootButton:
        RebootBoard();
        break;
    case IdReadBackButton:
        OpenReadBack();
        break;
    default:
        break;
    }
}

void LoaderDialog::OnFilesDropped(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    const std::string& path = paths.front();
    std::size_t first = path.find_first_not_of("\" ");
    std::size_t last = path.find_last_not_of("\" ");
    handOverMemoryType();
    loader.chooseFile(first == std::string::npos ? std::string()
                                                 : path.substr(first, last - first + 1));
}

void LoaderDialog::BuildDeviceLists(bool firstTime) {
    DialogHost& window = host();
    const bool keep = !firstTime && keepDeviceChoice;
    MidiSystem& midi = loader.linkSystems().midi;
    const unsigned inputCount = midi.inputCount();
    const unsigned outputCount = midi.outputCount();
    const DevicePreference inputs = fillMidiList(
        window, midi, {IdMidiInCombo, inputCount, true},
        keepsRemembered(keep, midiInIndex, static_cast<int>(inputCount)) ? midiInIndex : -1);
    const DevicePreference outputs = fillMidiList(
        window, midi, {IdMidiOutCombo, outputCount, false},
        keepsRemembered(keep, midiOutIndex, static_cast<int>(outputCount)) ? midiOutIndex : -1);
    const int ports = fillSerialList(keep);
    chooseInterface(firstTime, keep, {outputs, inputs, inputCount > 0 && outputCount > 0}, ports);
}

int LoaderDialog::fillSerialList(bool keep) {
    DialogHost& window = host();
    const LinkSystems& systems = loader.linkSystems();
    window.comboClear(IdSerialCombo);
    std::vector<DeniedDevice> denied;
    if (std::optional<DeniedDevice> sequencer = systems.midi.deniedAccess()) {
        denied.push_back(*sequencer);
    }
    BoardLink probe(systems);
    int ports = 0;
    for (unsigned port = 1; port <= serialPortsProbed; ++port) {
        if (probe.Open(makeSerialSelector(port), SpeedUntouched)) {
            window.comboAdd(IdSerialCombo,
                            serialEntry(probe.DeviceName(), systems.serial.systemName(port)));
            probe.Close();
            ++ports;
        } else if (std::optional<DeniedDevice> refused = systems.serial.deniedAccess(port)) {
            denied.push_back(*refused);
        }
    }
    // Such a device is there, so the user is told why it is missing from the lists.
    for (const DeniedDevice& device : denied) {
        window.messageBox(deniedAccessText(device), ApplicationTitle, MessageButtons::Ok,
                          MessageIcon::Warning);
    }
    if (ports == 0) {
        window.comboClear(IdSerialCombo);
        window.comboAdd(IdSerialCombo, text(Text::NoSerialPort));
    }
    window.comboSelect(IdSerialCombo,
                       keepsRemembered(keep, comPortIndex, ports) ? comPortIndex : 0);
    return ports;
}

void LoaderDialog::chooseInterface(bool firstTime, bool keep, const MidiPairs& midi, int ports) {
    DialogHost& window = host();
    const auto selectPreferredPair = [&] {
        if (midi.outputs.preferred >= 0 && midi.inputs.preferred >= 0) {
            window.comboSelect(IdMidiOutCombo, midi.outputs.preferred);
            window.comboSelect(IdMidiInCombo, midi.inputs.preferred);
        } else if (midi.outputs.alternative >= 0 && midi.inputs.alternative >= 0) {
            window.comboSelect(IdMidiOutCombo, midi.outputs.alternative);
            window.comboSelect(IdMidiInCombo, midi.inputs.alternative);
        }
    };
    const auto checkInterface = [&](int radioId) {
        window.setChecked(IdMidiRadio, radioId == IdMidiRadio);
        window.setChecked(IdSerialRadio, radioId == IdSerialRadio);
    };

    if (midi.bothSides) {
        window.enableControl(IdMidiRadio, true);
        if (firstTime) {
            checkInterface(IdMidiRadio);
            selectPreferredPair();
        } else {
            if (!keep) {
                selectPreferredPair();
            }
            if (ports == 0) {
                checkInterface(IdMidiRadio);
                window.enableControl(IdMidiOutCombo, true);
                window.enableControl(IdMidiInCombo, true);
            }
        }
    } else {
        window.enableControl(IdMidiRadio, false);
        if (firstTime && ports == 0) {
            window.enableControl(IdUpdateButton, false);
        }
        if (!firstTime) {
            window.setChecked(IdMidiRadio, false);
        }
        if (ports > 0) {
            checkInterface(IdSerialRadio);
            window.enableControl(IdSerialCombo, true);
        }
    }
    // The serial choice is offered whenever a port exists, also one that came after the start.
    window.enableControl(IdSerialRadio, ports > 0);
    if (ports == 0) {
        window.setChecked(IdSerialRadio, false);
    }
    // The port list belongs to the serial choice.
    window.showControl(IdSerialCombo, window.isChecked(IdSerialRadio));
}

void LoaderDialog::RebuildDeviceLists() {
    BuildDeviceLists(false);
    loader.linkSelector = 0;
    DetectBoard();
}

bool LoaderDialog::ComposeLinkSelector() {
    DialogHost& window = host();
    bool keep = keepDeviceChoice;
    std::optional<std::uint32_t> composed;
    if (window.isChecked(IdMidiRadio)) {
        int outputs = window.comboCount(IdMidiOutCombo);
        int inputs = window.comboCount(IdMidiInCombo);
        if (!keepsRemembered(keep, midiOutIndex, outputs)) {
            midiOutIndex = window.comboSelection(IdMidiOutCombo);
        }
        if (!keepsRemembered(keep, midiInIndex, inputs)) {
            midiInIndex = window.comboSelection(IdMidiInCombo);
        }
        window.enableControl(IdSerialCombo, false);
        window.showControl(IdSerialCombo, false);
        // All eight bits the link reads carry the output: with four, output 16 + n would be
        // reached as output n, another device.
        composed = LinkKindMidi | (static_cast<std::uint32_t>(midiOutIndex) & 0xFF) << 4 |
                   (static_cast<std::uint32_t>(midiInIndex) & 0xFF) << 12 |
                   (static_cast<std::uint32_t>(outputs + inputs) & 0xFFF) << 20;
    } else if (window.isChecked(IdSerialRadio)) {
        if (!keepsRemembered(keep, comPortIndex, window.comboCount(IdSerialCombo))) {
            comPortIndex = window.comboSelection(IdSerialCombo);
        }
        window.showControl(IdSerialCombo, true);
        if (std::optional<unsigned> port =
                portNumberOf(window.comboItem(IdSerialCombo, comPortIndex))) {
            composed = makeSerialSelector(*port);
        }
    }
    if (!composed || *composed == loader.linkSelector) {
        return false;
    }
    loader.linkSelector = *composed;
    return true;
}

bool LoaderDialog::DetectBoard() {
    if (!ComposeLinkSelector()) {
        return false;
    }
    handOverMemoryType();
    return loader.DetectBoard();
}

void LoaderDialog::handOverMemoryType() {
    loader.chooseMemoryType(static_cast<std::uint16_t>(host().comboSelection(IdMemoryTypeCombo)));
}

void LoaderDialog::SetInterfaceControlsEnabled(bool enabled) {
    if (enabled == interfaceControlsEnabled) {
        return;
    }
    // Restores what each control was, so that a radio without devices stays disabled.
    for (int id : {IdMidiRadio, IdSerialRadio, IdMidiOutCombo, IdMidiInCombo, IdSerialCombo,
                   IdRefreshButton}) {
        if (!enabled) {
            interfaceStatesBeforeBusy[id] = host().isControlEnabled(id);
            host().enableControl(id, false);
        } else {
            auto before = interfaceStatesBeforeBusy.find(id);
            host().enableControl(id, before == interfaceStatesBeforeBusy.end() || before->second);
        }
    }
    interfaceControlsEnabled = enabled;
    ComposeLinkSelector();
}

void LoaderDialog::OnMidiInterfaceClicked() {
    if ((loader.linkSelector & 0xF) == LinkKindMidi) {
        return;
    }
    host().enableControl(IdMidiOutCombo, true);
    host().enableControl(IdMidiInCombo, true);
    DetectBoard();
}

void LoaderDialog::OnSerialInterfaceClicked() {
    if ((loader.linkSelector & 0xF) == LinkKindSerial) {
        return;
    }
    host().enableControl(IdMidiOutCombo, false);
    host().enableControl(IdMidiInCombo, false);
    host().enableControl(IdSerialCombo, true);
    DetectBoard();
}

void LoaderDialog::BrowseForFile() {
    handOverMemoryType();
    loader.RefreshFileState(0);
    FileDialogRequest request;
    request.filter = "Tonquill Presets/Soundbanks|*.TQP;*.TQB|Tonquill Q4 Preset Files "
                     "(*.TQP)|*.TQP|Tonquill Q4 Soundbank Files (*.TQB)|*.TQB|All Files "
                     "(*.*)|*.*||";
    request.resizable = true;
    if (std::optional<std::string> chosen = host().fileDialog(request)) {
        handOverMemoryType();
        loader.chooseFile(*chosen);
    }
}

void LoaderDialog::TestMidiInputOpen() {
    ComposeLinkSelector();
    if ((loader.linkSelector & 0xF) != LinkKindMidi) {
        host().messageBox(text(Text::NotMidiInterface), "", MessageButtons::Ok, MessageIcon::None);
        return;
    }
    DiscardingSink sink;
    loader.linkSystems().midi.openInput((loader.linkSelector >> 12) & 0xFF, sink).reset();
}

void LoaderDialog::OnUpdateButton() {
    ComposeLinkSelector();
    handOverMemoryType();
    loader.chooseDestination(host().controlText(IdDestinationField));
    loader.update();
}

void LoaderDialog::RebootBoard() {
    ComposeLinkSelector();
    loader.reboot();
}

} // namespace boardload
