/*
 * Connects the dialog's controls to the loader session: it fills the lists, turns the user's
 * choice into a link selector and starts detection, update and reboot. BuildDeviceLists()
 * refreshes `listed` together with the lists, because a serial choice is an index into it.
 * ComposeLinkSelector() then writes loader.linkSelector, and DetectBoard() asks the board only
 * when that value changed. The session reads no list itself; the handlers pass it the memory type,
 * file and destination before the call that needs them.
 */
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

// A remembered selection survives a rebuild only while it still names an existing entry.
bool keepsRemembered(bool keep, int remembered, int count) {
    // With two entries a remembered 1 is kept and a 2 is not; -1 means nothing is remembered.
    return keep && remembered != -1 && remembered < count;
}

// Fills a MIDI list with the devices' names, or the text for none; selects the remembered entry,
// or without one (-1) the one the names prefer.
void fillMidiList(DialogHost& window, int comboId, const std::vector<std::string>& names,
                  Text noneText, const DevicePreference& found, int remembered) {
    window.comboClear(comboId);
    if (names.empty()) {
        window.comboAdd(comboId, text(noneText));
    }
    for (const std::string& name : names) {
        window.comboAdd(comboId, name);
    }
    // Entry 0 exists in either case, as a device or as the text for none, so a negative fallback
    // can be raised to it.
    window.comboSelect(comboId, remembered >= 0 ? remembered : std::max(found.fallback, 0));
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
    // The index in this list is the memory type itself, as handOverMemoryType() passes it on, so
    // the entries must stay in the order of their numbers.
    window.comboAdd(IdMemoryTypeCombo, memoryTypeText(0));
    window.comboAdd(IdMemoryTypeCombo, memoryTypeText(1));
    window.comboSelect(IdMemoryTypeCombo, 1);
    loader.showStartDestination();

    // Nothing is remembered from here on, so the first detection takes the entries the lists show.
    keepDeviceChoice = false;
    comPortIndex = midiOutIndex = midiInIndex = -1;
    DetectBoard();
    interfaceControlsEnabled = true;
    // DetectBoard() returns before its own handover when no selector could be composed, so a start
    // without a device needs this one.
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
        // Selection changes end here and never reach the switch, which is for clicks and the like.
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
    // Only the first of several dropped files is used.
    const std::string& path = paths.front();
    std::size_t first = path.find_first_not_of("\" ");
    std::size_t last = path.find_last_not_of("\" ");
    handOverMemoryType();
    // Quotes and blanks are cut from both ends, inner blanks stay: in "a b.TQB" with its quotes,
    // first is 1 and last is 7, which gives the 7 characters between them. A path of nothing else
    // becomes the empty text.
    loader.chooseFile(first == std::string::npos ? std::string()
                                                 : path.substr(first, last - first + 1));
}

void LoaderDialog::BuildDeviceLists(bool firstTime) {
    DialogHost& window = host();
    // On the first build there is no earlier choice to keep, whatever the flag says.
    const bool keep = !firstTime && keepDeviceChoice;
    listed = loader.listDevices();
    const auto remembered = [&](int index, std::size_t count) {
        return keepsRemembered(keep, index, static_cast<int>(count)) ? index : -1;
    };
    fillMidiList(window, IdMidiInCombo, listed.midiInputs, Text::NoMidiInDevice, listed.inputs,
                 remembered(midiInIndex, listed.midiInputs.size()));
    fillMidiList(window, IdMidiOutCombo, listed.midiOutputs, Text::NoMidiOutDevice, listed.outputs,
                 remembered(midiOutIndex, listed.midiOutputs.size()));
    fillSerialList(keep);
    // Comes last, because it may replace the selections the MIDI lists were just given.
    chooseInterface(firstTime, keep);
}

void LoaderDialog::fillSerialList(bool keep) {
    DialogHost& window = host();
    window.comboClear(IdSerialCombo);
    for (const SerialEntry& port : listed.serialPorts) {
        window.comboAdd(IdSerialCombo, port.text);
    }
    const int ports = static_cast<int>(listed.serialPorts.size());
    if (ports == 0) {
        window.comboAdd(IdSerialCombo, text(Text::NoSerialPort));
    }
    // Without ports, entry 0 is the text that says so.
    window.comboSelect(IdSerialCombo,
                       keepsRemembered(keep, comPortIndex, ports) ? comPortIndex : 0);
}

void LoaderDialog::chooseInterface(bool firstTime, bool keep) {
    DialogHost& window = host();
    const int ports = static_cast<int>(listed.serialPorts.size());
    const auto selectPreferredPair = [&] {
        // The lists picked output and input each on its own; a preferred pair replaces both
        // together, and without one the separate picks stand.
        if (const std::optional<std::pair<int, int>> pair = preferredMidiPair(listed)) {
            window.comboSelect(IdMidiOutCombo, pair->first);
            window.comboSelect(IdMidiInCombo, pair->second);
        }
    };
    const auto checkInterface = [&](int radioId) {
        window.setChecked(IdMidiRadio, radioId == IdMidiRadio);
        window.setChecked(IdSerialRadio, radioId == IdSerialRadio);
    };

    // With MIDI pairs present, the first build checks MIDI even when ports exist. A later build
    // leaves the user's radio alone, unless no port is left and MIDI is the only choice.
    if (listed.midiPairs()) {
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
            // The MIDI devices are gone; a radio left checked would still send
            // ComposeLinkSelector() down its MIDI branch.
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
    // Makes even the same choice count as new. With the old selector in place,
    // ComposeLinkSelector() would report no change and the board would not be asked again.
    loader.linkSelector = 0;
    DetectBoard();
}

// Reads the checked radio and its lists, stores the indices taken from them and writes the
// selector to the loader. True only when the selector changed; callers that merely want it current
// ignore the result.
bool LoaderDialog::ComposeLinkSelector() {
    DialogHost& window = host();
    bool keep = keepDeviceChoice;
    std::optional<std::uint32_t> composed;
    if (window.isChecked(IdMidiRadio)) {
        // While keepDeviceChoice is false the index is read from the list on each call.
        if (!keepsRemembered(keep, midiOutIndex, window.comboCount(IdMidiOutCombo))) {
            midiOutIndex = window.comboSelection(IdMidiOutCombo);
        }
        if (!keepsRemembered(keep, midiInIndex, window.comboCount(IdMidiInCombo))) {
            midiInIndex = window.comboSelection(IdMidiInCombo);
        }
        window.enableControl(IdSerialCombo, false);
        window.showControl(IdSerialCombo, false);
        composed =
            midiPairSelector(midiOutIndex, midiInIndex,
                             window.comboCount(IdMidiOutCombo) + window.comboCount(IdMidiInCombo));
    } else if (window.isChecked(IdSerialRadio)) {
        if (!keepsRemembered(keep, comPortIndex, window.comboCount(IdSerialCombo))) {
            comPortIndex = window.comboSelection(IdSerialCombo);
        }
        window.showControl(IdSerialCombo, true);
        composed =
            selectorOf({.kind = DeviceChoice::Kind::Serial, .serialEntry = comPortIndex}, listed);
    }
    // With no radio checked or no usable entry the old selector stays in force. An unchanged one
    // also gives false, which spares a second detection on the same link.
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
    // A second disabling call must not get through: it would record the controls as already
    // disabled, and the enabling call would then leave them so.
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
            // A control with no recorded state is enabled.
            host().enableControl(id, before == interfaceStatesBeforeBusy.end() || before->second);
        }
    }
    interfaceControlsEnabled = enabled;
    // Brings the selector up to date only; the result is dropped, so no detection starts here.
    ComposeLinkSelector();
}

void LoaderDialog::OnMidiInterfaceClicked() {
    // A click on the interface already in use changes nothing. After a rebuild that composed no
    // selector the value is 0, and the click goes through.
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
    // Enabling does not show the list; ComposeLinkSelector() does that on the way through
    // DetectBoard().
    host().enableControl(IdSerialCombo, true);
    DetectBoard();
}

void LoaderDialog::BrowseForFile() {
    handOverMemoryType();
    loader.RefreshFileState(0);
    FileDialogRequest request;
    // Labels and patterns alternate between the bars, a semicolon joins the patterns of one entry,
    // and two bars end the list.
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
    // The test opens the input named by the selector, so the selector has to match the lists
    // first.
    ComposeLinkSelector();
    if ((loader.linkSelector & 0xF) != LinkKindMidi) {
        host().messageBox(text(Text::NotMidiInterface), "", MessageButtons::Ok, MessageIcon::None);
        return;
    }
    DiscardingSink sink;
    // The port is destroyed within this statement, before the sink it delivers to goes out of
    // scope. A device that did not open gives a null pointer, on which reset() does nothing.
    loader.linkSystems().midi.openInput((loader.linkSelector >> 12) & 0xFF, sink).reset();
}

void LoaderDialog::OnUpdateButton() {
    // The update works on what the session holds, so link, memory type and destination are all
    // taken from the controls before it starts.
    ComposeLinkSelector();
    handOverMemoryType();
    loader.chooseDestination(host().controlText(IdDestinationField));
    loader.update();
}

void LoaderDialog::RebootBoard() {
    // An unchanged selector does not stop the reboot, which then goes over the link already
    // chosen.
    ComposeLinkSelector();
    loader.reboot();
}

} // namespace boardload
