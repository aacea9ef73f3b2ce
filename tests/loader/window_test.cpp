// The loader window without a board behind its devices: device lists and the automatic choice,
// interface choice, detection failures, the file name line, the status box, dropped and browsed
// files, the destination check and the checks before an update.

#include "boardload/disk_files.h"
#include "boardload/fileanalysis.h"
#include "boardload/loader_dialog.h"
#include "boardload/resources.h"
#include "testing/quiet_devices.h"
#include "testing/scripted_host.h"
#include "testing/upload_files.h"
#include "testing/utc_time.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <utime.h>

namespace boardload::testing {
namespace {

// Tests fill the device lists first, then call openWindow, act through host as a user would, and
// compare the session, the controls and the record of opened devices. Nothing is connected to a
// real board, so a detection ends without an identity unless the devices refuse to open.
class LoaderWindowTest : public ::testing::Test {
protected:
    // The start file and address go into the session before host.open, so the window finds them
    // during its start-up. A second call replaces the window and ends the previous one, which
    // leaves references from earlier calls dangling. The host is kept, so its message boxes add up
    // over several openings.
    LoaderDialog& openWindow() {
        window = std::make_unique<LoaderDialog>(systems, files);
        window->session().filePath = startFile;
        window->session().destinationAddress = startAddress;
        host.open(*window);
        return *window;
    }
    // Looks up the text through the current selection index, so a test can compare what the user
    // reads and not just a position.
    std::string selectedItem(int comboId) const {
        return host.comboItem(comboId, host.comboSelection(comboId));
    }
    // Copies the texts in the order in which the boxes appeared, which lets a test cut off those
    // from before a certain step.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : host.boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    SimulatedClock clock;
    QuietMidi midi;
    QuietSerial serial;
    ScriptedHost host;
    // Built from the clock, the devices and the host, so these have to be declared above it:
    // members are constructed in the order of their declaration.
    LinkSystems systems{midi, serial, clock, &host};
    TempFolder folder;
    // Empty unless a test sets it before openWindow, which stands for a start without a file.
    std::string startFile;
    std::uint32_t startAddress = 0;
    DiskFileStore files;
    // Declared last and therefore destroyed first, while the devices, the host and the file store
    // that the window works with still exist.
    std::unique_ptr<LoaderDialog> window;
};

TEST_F(LoaderWindowTest, PreferredDevicesAreChosenByName) {
    struct Case {
        const char* what;
        std::vector<std::string> outputs;
        std::vector<std::string> inputs;
        int output;
        int input;
    };
    // A preferred name counts when both lists offer a partner: output "USB" beside the inputs
    // "Synth" and "Other" leaves both at entry 0. In "a device may be both" the output matches as
    // USB and as VMK31, but the input "VMK31" completes just the second pair, giving 0 and 1.
    // Upper and lower case are not told apart, as "usb in" and "vmk31 in" show.
    const Case cases[] = {
        {"first match of any fragment wins",
         {"Synth", "Q6S USB", "Board-DK"},
         {"Synth", "usb in"},
         1,
         1},
        {"USB before -DK", {"USB A", "B-DK"}, {"x-SDK", "y-EK"}, 0, 0},
        {"alternative pair", {"Q-EK", "VMK31 out"}, {"Synth", "vmk31 in"}, 1, 1},
        {"a device may be both", {"VMK31 USB"}, {"Synth", "VMK31"}, 0, 1},
        {"incomplete pairs keep entry 0", {"Synth", "USB"}, {"Synth", "Other"}, 0, 0},
        // ALSA lists its loopback first; the board behind a generic interface comes after it.
        {"through ports are passed over",
         {"Midi Through:Midi Through Port-0 14:0", "UM-ONE:UM-ONE MIDI 1 24:0"},
         {"Midi Through:Midi Through Port-0 14:0", "Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0"},
         1,
         1},
        {"a preferred through port still wins",
         {"Midi Through USB", "Synth"},
         {"MIDI THROUGH USB", "Synth"},
         0,
         0},
        {"nothing but through ports keeps entry 0",
         {"Midi Through:Midi Through Port-0 14:0"},
         {"Midi Through:Midi Through Port-0 14:0"},
         0,
         0},
    };
    // The lists are replaced before the window opens, because the choice is made while it starts.
    for (const Case& c : cases) {
        midi.outputs = c.outputs;
        midi.inputs = c.inputs;
        LoaderDialog& loader = openWindow();
        EXPECT_EQ(host.comboSelection(IdMidiOutCombo), c.output) << c.what;
        EXPECT_EQ(host.comboSelection(IdMidiInCombo), c.input) << c.what;
        EXPECT_TRUE(host.isChecked(IdMidiRadio)) << c.what;
        std::uint32_t entries = static_cast<std::uint32_t>(c.outputs.size() + c.inputs.size());
        // The selector packs the interface (1 for MIDI) into bits 0 to 3, the output from bit 4,
        // the input from bit 12 and the number of listed devices from bit 20. The first case has
        // output 1, input 1 and 3 + 2 = 5 devices, which gives 0x501011.
        EXPECT_EQ(loader.session().linkSelector, 1u | static_cast<std::uint32_t>(c.output) << 4 |
                                                     static_cast<std::uint32_t>(c.input) << 12 |
                                                     entries << 20)
            << c.what;
        // Ties the shown choice to the device really used: the detection must have opened the same
        // output that the list displays.
        EXPECT_EQ(midi.openedOutputs.back(), static_cast<unsigned>(c.output)) << c.what;
    }
}

// The devices open but nobody replies, which has to stay distinct from devices that cannot be
// opened (DevicesHeldElsewhere) and from having no devices (NoDevicesAtAll).
TEST_F(LoaderWindowTest, NoBoardAnswering) {
    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    LoaderDialog& loader = openWindow();
    EXPECT_EQ(loader.session().boardInfoText, text(Text::NoBoard));
    EXPECT_EQ(host.controlText(IdBoardInfo), text(Text::NoBoard));
    EXPECT_TRUE(host.isControlEnabled(IdMemoryTypeCombo));
    // -1 marks the firmware version as unknown; 0 could be mistaken for a real major version.
    EXPECT_EQ(loader.session().board.boardFwMajor, -1);
    EXPECT_EQ(selectedItem(IdMemoryTypeCombo), text(Text::FlashMemoryType));
    // Entry 1 is the flash type whose name the list shows, so the session index and the list agree
    // from the start.
    EXPECT_EQ(loader.session().memoryTypeIndex, 1);
    EXPECT_EQ(host.controlText(IdFileNameLine), text(Text::NoFileSelected));
    EXPECT_EQ(host.controlText(IdStatusBox), text(Text::ChooseFileFirst));
    EXPECT_EQ(host.controlText(IdDestinationField), "0x0");
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_EQ(loader.session().detectionResult, IdentityResult{Outcome::NoBoard});
}

// A cancel request (Ctrl-C on the console) during the detection ends its wait for the identity
// and leaves a result of its own; the window shows what it shows when no board answers, and the
// request is taken, so that it cuts no later wait.
TEST_F(LoaderWindowTest, ACancelRequestStopsTheDetection) {
    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    // The uncancelled pass comes first and shows the full wait, against which the second pass is
    // measured.
    for (const bool cancelled : {false, true}) {
        // Clears the controls and boxes of the first pass. The host is assigned in place, so the
        // pointer to it inside systems stays valid.
        host = ScriptedHost();
        if (cancelled) {
            // Requested before the window opens, so the request is already pending when the
            // detection begins to wait.
            clock.wakeup().requestCancel();
        }
        const std::uint32_t since = clock.milliseconds();
        LoaderDialog& loader = openWindow();
        EXPECT_EQ(loader.session().detectionResult,
                  IdentityResult{cancelled ? Outcome::Stopped : Outcome::NoBoard});
        // Compares two truths: the time must be below 400 ms when cancelled and must reach 400 ms
        // when not. The difference is unsigned, so it would stay right even if the millisecond
        // counter wrapped around in between.
        EXPECT_EQ(clock.milliseconds() - since < 400, cancelled) << "the identity wait's 400 ms";
        EXPECT_EQ(host.controlText(IdBoardInfo), text(Text::NoBoard));
        EXPECT_TRUE(host.isControlEnabled(IdMemoryTypeCombo));
        // Holds in both passes: nothing was requested in the first, and the second has used its
        // request up.
        EXPECT_FALSE(clock.wakeup().cancelRequested());
    }
}

TEST_F(LoaderWindowTest, UnansweredDetectionKeepsTheChosenMemoryType) {
    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    LoaderDialog& loader = openWindow();
    // Entry 0 differs from the 1 a fresh window starts with, so a Refresh that fell back to the
    // default would show.
    host.choose(IdMemoryTypeCombo, 0);
    host.click(IdRefreshButton);
    EXPECT_EQ(host.comboSelection(IdMemoryTypeCombo), 0);
    EXPECT_EQ(loader.session().memoryTypeIndex, 0);
    EXPECT_TRUE(host.isControlEnabled(IdMemoryTypeCombo));
}

TEST_F(LoaderWindowTest, OutputsBeyondFifteenAreReachedThemselves) {
    // Sixteen names without a preferred fragment take the positions 0 to 15 and push the preferred
    // output to 16, the first number that does not fit into four bits.
    for (int i = 0; i < 16; ++i) {
        midi.outputs.push_back("Synth " + std::to_string(i));
    }
    midi.outputs.push_back("USB out"); // output 16
    midi.inputs = {"USB in"};
    LoaderDialog& loader = openWindow();
    EXPECT_EQ(host.comboSelection(IdMidiOutCombo), 16);
    // The mask picks out the output bits 4 to 11. Output 16 gives 0x100 there; a field of four
    // bits would have lost it and pointed to output 0.
    EXPECT_EQ(loader.session().linkSelector & 0xFF0, 16u << 4);
    EXPECT_EQ(midi.openedOutputs.back(), 16u);
}

TEST_F(LoaderWindowTest, DevicesHeldElsewhere) {
    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    // The devices are still listed and chosen, but opening them fails, so the detection ends with
    // LinkFailed and not with NoBoard.
    midi.busy = true;
    openWindow();
    EXPECT_EQ(host.controlText(IdBoardInfo), text(Text::DevicesNotOpened));
    EXPECT_EQ(window->session().detectionResult, IdentityResult{Outcome::LinkFailed});
}

TEST_F(LoaderWindowTest, NoDevicesAtAll) {
    openWindow();
    // An empty list gets one entry that says so, which means that an entry in the list is no proof
    // of a device. The disabled radio buttons below carry that information.
    EXPECT_EQ(host.controls().comboItems(IdMidiInCombo),
              std::vector<std::string>{text(Text::NoMidiInDevice)});
    EXPECT_EQ(host.controls().comboItems(IdMidiOutCombo),
              std::vector<std::string>{text(Text::NoMidiOutDevice)});
    EXPECT_EQ(host.controls().comboItems(IdSerialCombo),
              std::vector<std::string>{text(Text::NoSerialPort)});
    EXPECT_FALSE(host.isControlEnabled(IdMidiRadio));
    EXPECT_FALSE(host.isControlEnabled(IdSerialRadio));
    EXPECT_FALSE(host.isControlEnabled(IdUpdateButton));
    EXPECT_FALSE(host.isControlShown(IdSerialCombo));
    // A Refresh with nothing new must not bring the window into a usable state by itself.
    host.click(IdRefreshButton);
    EXPECT_FALSE(host.isControlEnabled(IdUpdateButton)) << "Refresh does not enable Update";
    EXPECT_FALSE(host.isChecked(IdMidiRadio));
    // An empty result says that no detection ran at all, unlike NoBoard, which reports one that
    // ran without an answer.
    EXPECT_EQ(window->session().detectionResult, std::nullopt) << "no link to detect on";
    EXPECT_TRUE(host.boxes().empty()) << "devices that are not there refuse nothing";
}

TEST_F(LoaderWindowTest, DevicesRefusedToTheUserAreNamedWithTheirGroup) {
    const DeniedDevice sequencer{"/dev/snd/seq", "audio"};
    const DeniedDevice adapter{"/dev/ttyUSB1", "dialout"};
    struct Case {
        const char* what;
        std::optional<DeniedDevice> midiDenied;
        std::set<unsigned> serialPorts;
        std::map<unsigned, DeniedDevice> serialDenied;
        std::vector<std::string> serialEntries;
        std::vector<std::string> boxes;
    };
    // serialPorts holds the ports that exist and serialDenied those among them that refuse to
    // open. In the first case ports 1 and 2 exist and 2 is refused, so the list offers COM1 alone
    // and one box names the adapter. If the refused port is the only one, the list reads as if
    // there were none.
    const Case cases[] = {
        {"a serial port beside one that opens",
         std::nullopt,
         {1, 2},
         {{2, adapter}},
         {"COM1"},
         {deniedAccessText(adapter)}},
        {"the sequencer, no serial port",
         sequencer,
         {},
         {},
         {text(Text::NoSerialPort)},
         {deniedAccessText(sequencer)}},
        {"both, the sequencer first",
         sequencer,
         {1},
         {{1, adapter}},
         {text(Text::NoSerialPort)},
         {deniedAccessText(sequencer), deniedAccessText(adapter)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        midi.denied = c.midiDenied;
        serial.ports = c.serialPorts;
        serial.denied = c.serialDenied;
        // Boxes of the earlier cases are still in the host, so the count is taken before the
        // window opens.
        const std::size_t before = host.boxes().size();
        openWindow();
        EXPECT_EQ(host.controls().comboItems(IdSerialCombo), c.serialEntries);
        const std::vector<std::string> texts = boxTexts();
        // Cuts off the older boxes and compares the rest with their order, which matters in the
        // last case: the sequencer has to be reported before the serial port.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before),
                                           texts.end()),
                  c.boxes);
        EXPECT_EQ(host.boxes().back().caption, ApplicationTitle);
        const std::size_t opened = host.boxes().size();
        host.click(IdRefreshButton);
        // The refusals are not remembered as already told: in the last case two boxes at opening
        // are followed by two more after the Refresh.
        EXPECT_EQ(host.boxes().size(), opened + c.boxes.size()) << "each rebuild tells it again";
    }
}

// Joining a device's group is good advice for a group such as dialout, but for a device owned by
// group root it would hand out far too much, so the text proposes a udev rule there.
TEST_F(LoaderWindowTest, ARefusalSaysWhichGroupToJoinButNeverRoot) {
    const struct {
        DeniedDevice device;
        const char* advice;
    } cases[] = {
        {{"/dev/ttyACM0", "dialout"}, "(sudo usermod -aG dialout $USER)"},
        {{"/dev/ttyS0", "root"}, "A udev rule can give it a group of yours"},
    };
    for (const auto& c : cases) {
        serial.ports = {1};
        serial.denied = {{1, c.device}};
        const std::size_t before = host.boxes().size();
        openWindow();
        // Stops the test here if no new box came, because the lines below read the last box and
        // would judge the one of the case before.
        ASSERT_EQ(host.boxes().size(), before + 1) << c.device.path;
        const std::string& said = host.boxes().back().text;
        EXPECT_NE(said.find(c.device.path), std::string::npos) << said;
        EXPECT_NE(said.find(c.advice), std::string::npos) << said;
        EXPECT_EQ(said.find("-aG root"), std::string::npos) << said;
    }
}

TEST_F(LoaderWindowTest, SerialPortChosenWhenMidiIsMissing) {
    // With both MIDI lists empty the window falls back to serial by itself, without a click on the
    // radio button.
    serial.ports = {3, 7};
    LoaderDialog& loader = openWindow();
    EXPECT_EQ(host.controls().comboItems(IdSerialCombo),
              (std::vector<std::string>{"COM3", "COM7"}));
    EXPECT_TRUE(host.isChecked(IdSerialRadio));
    EXPECT_TRUE(host.isControlEnabled(IdSerialRadio));
    EXPECT_TRUE(host.isControlShown(IdSerialCombo));
    EXPECT_TRUE(host.isControlEnabled(IdUpdateButton));
    // For serial the low four bits are 2 and the port number starts at bit 4: 3 << 4 | 2 = 0x32.
    // It is the number of the port, not its position in the list, as the 0x72 for entry 1 (COM7)
    // confirms below.
    EXPECT_EQ(loader.session().linkSelector, 0x32u);
    // Probing touches every port once; the detection opens the chosen one again.
    EXPECT_EQ(serial.opened, (std::vector<unsigned>{3, 7, 3}));

    host.choose(IdSerialCombo, 1);
    EXPECT_EQ(loader.session().linkSelector, 0x72u);
    EXPECT_EQ(serial.opened.back(), 7u);
}

TEST_F(LoaderWindowTest, SwitchingBetweenMidiAndSerial) {
    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    serial.ports = {2};
    LoaderDialog& loader = openWindow();
    // The port exists, yet MIDI is preferred when both are present, and the serial list stays
    // hidden until serial is chosen.
    EXPECT_FALSE(host.isControlShown(IdSerialCombo));
    EXPECT_EQ(loader.session().linkSelector & 0xF, 1u);

    host.click(IdSerialRadio);
    EXPECT_EQ(loader.session().linkSelector, 0x22u);
    EXPECT_TRUE(host.isControlShown(IdSerialCombo));
    EXPECT_TRUE(host.isControlEnabled(IdSerialCombo));
    EXPECT_FALSE(host.isControlEnabled(IdMidiOutCombo));

    // Openings of the MIDI output serve as a count of detections, since a detection on MIDI opens
    // it once.
    std::size_t detections = midi.openedOutputs.size();
    host.click(IdMidiRadio);
    EXPECT_EQ(loader.session().linkSelector & 0xF, 1u);
    EXPECT_FALSE(host.isControlShown(IdSerialCombo));
    EXPECT_TRUE(host.isControlEnabled(IdMidiOutCombo));
    EXPECT_EQ(midi.openedOutputs.size(), detections + 1);
    // A second click on the chosen interface must not start another detection, which would cost
    // the user its whole wait.
    host.click(IdMidiRadio);
    EXPECT_EQ(midi.openedOutputs.size(), detections + 1) << "MIDI already in use";
}

TEST_F(LoaderWindowTest, SerialPortAppearingIsOfferedAfterRefresh) {
    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    LoaderDialog& loader = openWindow();
    EXPECT_FALSE(host.isControlEnabled(IdSerialRadio)) << "no port yet";
    // The window does not watch for new ports; the change takes effect with the Refresh below.
    serial.ports = {4};
    host.click(IdRefreshButton);
    EXPECT_TRUE(host.isControlEnabled(IdSerialRadio));
    EXPECT_TRUE(host.isChecked(IdMidiRadio)) << "the MIDI choice stays";
    host.click(IdSerialRadio);
    EXPECT_EQ(loader.session().linkSelector, 0x42u);
}

TEST_F(LoaderWindowTest, DetectionRunsOnlyWhenTheChoiceChanges) {
    midi.outputs = {"USB out", "Other out"};
    midi.inputs = {"USB in"};
    openWindow();
    // Taken after the opening, which has already run one detection of its own.
    std::size_t detections = midi.openedOutputs.size();
    host.choose(IdMidiOutCombo, 0);
    EXPECT_EQ(midi.openedOutputs.size(), detections) << "same entry again";
    host.choose(IdMidiOutCombo, 1);
    EXPECT_EQ(midi.openedOutputs.size(), detections + 1);
    // The Refresh also moves the choice from output 1 back to 0, and still the total grows by just
    // one: the new selection and the detection of the Refresh do not add up to two.
    host.click(IdRefreshButton);
    EXPECT_EQ(midi.openedOutputs.size(), detections + 2) << "Refresh always detects";
    EXPECT_EQ(host.comboSelection(IdMidiOutCombo), 0) << "Refresh picks the preferred pair";
}

TEST_F(LoaderWindowTest, RebuildKeepsTheChoiceOnlyWhenAskedTo) {
    midi.outputs = {"USB out", "Other out", "Third out"};
    midi.inputs = {"USB in", "Other in"};
    LoaderDialog& loader = openWindow();
    // Both choices lie away from the preferred pair 0 and 0, so a kept choice and a fresh one can
    // be told apart.
    host.choose(IdMidiOutCombo, 2);
    host.choose(IdMidiInCombo, 1);

    // Set directly and followed by RebuildDeviceLists, because the Refresh button picks the
    // preferred pair anew.
    loader.keepDeviceChoice = true;
    loader.RebuildDeviceLists();
    EXPECT_EQ(host.comboSelection(IdMidiOutCombo), 2);
    EXPECT_EQ(host.comboSelection(IdMidiInCombo), 1);
    EXPECT_EQ(midi.openedOutputs.back(), 2u);

    // A remembered device that has gone is not kept.
    midi.outputs.pop_back();
    // The two lists are treated apart: output 2 no longer exists and falls back to 0, while input
    // 1 is still there and stays.
    loader.RebuildDeviceLists();
    EXPECT_EQ(host.comboSelection(IdMidiOutCombo), 0);
    EXPECT_EQ(host.comboSelection(IdMidiInCombo), 1);

    // With the flag off even devices that are still present lose their choice to the preferred
    // pair.
    loader.keepDeviceChoice = false;
    loader.RebuildDeviceLists();
    EXPECT_EQ(host.comboSelection(IdMidiOutCombo), 0);
    EXPECT_EQ(host.comboSelection(IdMidiInCombo), 0);
}

TEST_F(LoaderWindowTest, DataPacketSizeStaysWithinTwoTo256) {
    LoaderDialog& loader = openWindow();
    EXPECT_EQ(loader.session().DataPacketSize(), 128u);
    // A refused size returns false and leaves the old one in force, here 128. Both limits are
    // themselves allowed, so 1 and 257 are the nearest values outside.
    EXPECT_FALSE(loader.session().SetDataPacketSize(1));
    EXPECT_FALSE(loader.session().SetDataPacketSize(257));
    EXPECT_EQ(loader.session().DataPacketSize(), 128u);
    EXPECT_TRUE(loader.session().SetDataPacketSize(2));
    EXPECT_EQ(loader.session().DataPacketSize(), 2u);
    EXPECT_TRUE(loader.session().SetDataPacketSize(256));
    EXPECT_TRUE(loader.session().SetDataPacketSize(128));
}

// A second window's start and its own setting leave the first window's size alone.
TEST_F(LoaderWindowTest, EachWindowKeepsItsOwnDataPacketSize) {
    LoaderDialog& first = openWindow();
    // Set before the second window is built, so that a default written to shared state by its
    // construction would show in the first window.
    ASSERT_TRUE(first.session().SetDataPacketSize(64));
    LoaderDialog second(systems, files);
    ScriptedHost secondHost;
    secondHost.open(second);
    EXPECT_EQ(first.session().DataPacketSize(), 64u);
    EXPECT_EQ(second.session().DataPacketSize(), 128u);
    ASSERT_TRUE(second.session().SetDataPacketSize(32));
    EXPECT_EQ(first.session().DataPacketSize(), 64u);
}

TEST_F(LoaderWindowTest, WaitWithProgressStepsOnceASecond) {
    LoaderDialog& loader = openWindow();
    std::uint64_t start = clock.nowMicros();
    // 3500 ms hold three full seconds, so the bar ends at 3. It starts at 1, reaches 2 after one
    // second and 3 after two, and the third second must not push it past its end. The remaining
    // half second is still waited for.
    loader.session().WaitWithProgress(3500, true);
    EXPECT_GE(clock.nowMicros() - start, 3'500'000u);
    const ProgressBarState bar = host.controls().progressBar(IdProgressBar);
    EXPECT_EQ(bar.high, 3);
    EXPECT_EQ(bar.position, 3) << "starts at 1 and steps each full second, up to its end";
    // The bar disappears after the wait but keeps its last values, which the second part relies
    // on.
    EXPECT_FALSE(host.isControlShown(IdProgressBar));

    start = clock.nowMicros();
    // Shorter than one second and without a bar: the time must still pass, and the 3 from before
    // must remain.
    loader.session().WaitWithProgress(200, false);
    EXPECT_GE(clock.nowMicros() - start, 200'000u);
    EXPECT_EQ(host.controls().progressBar(IdProgressBar).position, 3) << "no bar, untouched";
}

TEST_F(LoaderWindowTest, MidiOpenTest) {
    midi.outputs = {"A", "B"};
    midi.inputs = {"A", "B", "C"};
    openWindow();
    // Three inputs against two outputs: entry 2 exists in the input list alone, so opening it
    // shows that the test uses the input's own selection.
    host.choose(IdMidiInCombo, 2);
    host.click(IdMidiOpenTest);
    EXPECT_EQ(midi.openedInputs.back(), 2u);
    EXPECT_TRUE(host.boxes().empty());

    serial.ports = {1};
    // The inputs stay listed, but without an output MIDI cannot be used, and the Refresh goes over
    // to the serial port. The test button then has no MIDI device to open and says so.
    midi.outputs.clear();
    host.click(IdRefreshButton);
    host.click(IdMidiOpenTest);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text, "Not a MIDI interface selected !\nopen/Close test not done !");
}

TEST_F(LoaderWindowTest, DroppedFilesAreExamined) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* destination;
        std::size_t warnings;
    };
    // The kind of file decides the proposed address. A bank file brings its own, 0x90000 here, and
    // gets 0x80000 when that field is 0. A broken checksum gives a warning but does not change the
    // proposal of 0 for firmware. An unknown file proposes nothing and keeps the 0x4000 set below.
    const Case cases[] = {
        {"preset file", presetFile(), "0x70000", 0},
        {"firmware image", firmwareImage("V1.05"), "0x0", 0},
        {"firmware with a bad checksum", firmwareImage("V1.05", 0x400, false), "0x0", 1},
        {"bank file", bankFile(0), "0x80000", 0},
        {"bank file with its address", bankFile(0x90000), "0x90000", 0},
        {"other file", plainData(100), "0x4000", 0},
    };
    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    for (const Case& c : cases) {
        LoaderDialog& loader = openWindow();
        // Field and session are set together, since the text in the field and the number in the
        // session are separate and a lone change would leave them in disagreement.
        host.setControlText(IdDestinationField, "0x4000");
        loader.session().destinationAddress = 0x4000;
        std::size_t boxesBefore = host.boxes().size();
        std::string path = folder.write(std::string("dropped ") + c.what, c.bytes);
        // The blanks and quotes around the path have to be stripped, and of several dropped files
        // the first is taken. The second path was not written, so using it would show.
        host.drop({"  \"" + path + "\" ", folder.pathOf("second")});
        EXPECT_EQ(loader.session().filePath, path) << c.what;
        EXPECT_EQ(host.controlText(IdDestinationField), c.destination) << c.what;
        // Ends the test on a wrong count, so that the look at the last box below cannot meet an
        // older one or an empty list.
        ASSERT_EQ(host.boxes().size() - boxesBefore, c.warnings) << c.what;
        if (c.warnings != 0) {
            EXPECT_EQ(host.boxes().back().text, text(Text::BadChecksum));
            EXPECT_EQ(host.boxes().back().caption, "Warning");
            EXPECT_EQ(host.boxes().back().buttons, MessageButtons::Ok);
        }
    }
}

TEST_F(LoaderWindowTest, FirmwareNamedAtStartUpIsNotExamined) {
    // Broken checksum and an address other than 0: if the file were examined as a dropped one is,
    // both a warning and a changed address would give it away.
    startFile = folder.write("fw.bin", firmwareImage("V1.05", 0x400, false));
    startAddress = 0x8000;
    openWindow();
    EXPECT_TRUE(host.boxes().empty()) << "no checksum warning";
    EXPECT_EQ(host.controlText(IdDestinationField), "0x8000") << "no proposal of 0";
}

TEST_F(LoaderWindowTest, FileNameLineAndStatusBox) {
    // The status box shows a local date. The time stamp below is 22:13:20 UTC on November 14, so a
    // zone two hours ahead would already show November 15.
    ASSERT_TRUE(boardload::testing::makeLocalTimeUtc());
    std::string name = "a-rather-long-file-name-for-the-line.TQB";
    // 0x75 is 117 bytes, an odd length: half of it is 58.5, and the box shows the whole words, 58
    // or 0x3A.
    std::string path = folder.write(name, plainData(0x75));
    // In calendar seconds, as the loader reads it: file_clock's own conversions are missing
    // from older C++ libraries (emscripten's).
    utimbuf times{1700000000, 1700000000};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
    startFile = path;
    openWindow();
    // Guards the next check: a path is shortened to 17 + 3 + 30 = 50 characters, and the cut taken
    // from a shorter path would compare nonsense.
    ASSERT_GT(path.size(), 50u);
    EXPECT_EQ(host.controlText(IdFileNameLine),
              path.substr(0, 17) + "..." + path.substr(path.size() - 30));
    EXPECT_EQ(host.controlText(IdStatusBox), "Size: 0x3A words\nTuesday, November 14, 2023");

    // The session still names the file, so the refresh has to notice by itself that it has gone.
    std::filesystem::remove(path);
    window->session().RefreshFileState(0);
    EXPECT_EQ(host.controlText(IdStatusBox), text(Text::FileProblem));
}

TEST_F(LoaderWindowTest, BrowsingForAFile) {
    LoaderDialog& loader = openWindow();
    // No answer is waiting in the host, which counts as a cancelled dialog and must leave the path
    // empty.
    host.click(IdBrowseButton);
    ASSERT_EQ(host.fileRequests().size(), 1u);
    EXPECT_EQ(host.fileRequests()[0].filter,
              "Tonquill Presets/Soundbanks|*.TQP;*.TQB|Tonquill Q4 Preset Files (*.TQP)|*.TQP|"
              "Tonquill Q4 Soundbank Files (*.TQB)|*.TQB|All Files (*.*)|*.*||");
    EXPECT_FALSE(host.fileRequests()[0].save);
    EXPECT_TRUE(loader.session().filePath.empty()) << "cancelled";

    std::string path = folder.write("p.TQP", presetFile());
    // The answer has to be queued before the click, because the dialog opens and returns within
    // it. This time the click goes to the file name line, which browses just like the button.
    host.answerNextFileDialog(path);
    host.click(IdFileNameLine);
    EXPECT_EQ(loader.session().filePath, path);
    EXPECT_EQ(host.controlText(IdDestinationField), "0x70000");
    EXPECT_EQ(host.controlText(IdFileNameLine), shortenedPath(path));
}

TEST_F(LoaderWindowTest, DestinationTextIsCheckedAgainstTheSectors) {
    LoaderDialog& loader = openWindow();
    struct Case {
        const char* text;
        bool accepted;
        const char* message;
        const char* caption;
    };
    // "X8000" shows that a bare X is accepted as a prefix and that the field is rewritten as
    // 0x8000. "12g4" fails at the g. "0x8001" is a valid number but lies one past the boundary
    // 0x8000, so it gets the other message.
    const Case cases[] = {
        {"X8000", true, nullptr, nullptr},
        {"12g4", false, "Destination address is not a valid hex number.\nCheck it !", "Error"},
        {"0x8001", false,
         "The address is not a valid Flash Sector boundary\nfor the selected flash type.\nModify "
         "the value of Destination Address !",
         "Error - Destination Address"},
    };
    for (const Case& c : cases) {
        // A value that none of the texts stands for; finding it again after a refusal proves that
        // the session's address was left alone.
        loader.session().destinationAddress = 0x1000;
        loader.session().chooseDestination(c.text);
        std::size_t before = host.boxes().size();
        // No file is chosen in this test, and yet the accepted text returns true: the result
        // speaks for the address here and not for a file.
        EXPECT_EQ(loader.session().RefreshFileState(LoaderSession::validateDestination), c.accepted)
            << c.text;
        if (c.accepted) {
            EXPECT_EQ(loader.session().destinationAddress, 0x8000u);
            EXPECT_EQ(host.controlText(IdDestinationField), "0x8000");
            EXPECT_EQ(host.boxes().size(), before);
        } else {
            EXPECT_EQ(loader.session().destinationAddress, 0x1000u) << c.text;
            ASSERT_EQ(host.boxes().size(), before + 1) << c.text;
            EXPECT_EQ(host.boxes().back().text, c.message);
            EXPECT_EQ(host.boxes().back().caption, c.caption);
            EXPECT_EQ(host.boxes().back().icon, MessageIcon::Warning);
        }
    }
}

// CheckBeforeUpdate with the board state as an identification would leave it.
class UpdateChecks : public LoaderWindowTest {
protected:
    // answers are given to the boxes in order, and boxes lists the texts expected to appear.
    // pending tells whether the update will be treated as one of firmware. stopped stays empty for
    // checks that let the update go on.
    struct Case {
        const char* what;
        Bytes file;
        std::uint32_t destination;
        bool firmwareAllowed;
        std::vector<MessageResult> answers;
        bool result;
        std::vector<std::string> boxes;
        std::uint32_t destinationAfter;
        bool pending;
        // How a check that stops the Update ends it.
        std::optional<Outcome> stopped = std::nullopt;
    };

    // Opens a fresh window for the case, so that a pending flag or a result of the case before
    // cannot leak in.
    void check(const Case& c) {
        LoaderDialog& loader = openWindow();
        loader.session().filePath = folder.write("checked.bin", c.file);
        loader.session().destinationAddress = c.destination;
        // The board state is written after the opening, because the detection that runs there
        // finds no board and leaves the version unknown. The board then counts as version 2.03.
        loader.session().board.firmwareUpdateAllowed = c.firmwareAllowed;
        loader.session().board.boardFwMajor = 2;
        loader.session().board.boardFwMinor = 3;
        for (MessageResult answer : c.answers) {
            host.answerNext(answer);
        }
        std::size_t before = host.boxes().size();
        EXPECT_EQ(loader.session().CheckBeforeUpdate(), c.result) << c.what;
        std::vector<std::string> shown;
        // Collects the boxes that CheckBeforeUpdate itself raised; those of earlier cases lie
        // below the count taken before.
        for (std::size_t i = before; i < host.boxes().size(); ++i) {
            shown.push_back(host.boxes()[i].text);
        }
        EXPECT_EQ(shown, c.boxes) << c.what;
        EXPECT_EQ(loader.session().destinationAddress, c.destinationAfter) << c.what;
        EXPECT_EQ(loader.session().firmwareUpdatePending, c.pending) << c.what;
        // An answer left over would mean that a question was skipped, and it would go to the first
        // box of the next case.
        EXPECT_EQ(host.pendingAnswers(), 0u) << c.what << ": every scripted answer was asked for";
        const auto& stopped = loader.session().updateResult;
        // Reduces the stored result to its outcome, so that "no result" and "no stop expected"
        // compare as equal.
        EXPECT_EQ(stopped ? std::optional(stopped->outcome) : std::nullopt, c.stopped) << c.what;
    }
};

TEST_F(UpdateChecks, FirmwareAtAddressZero) {
    std::string sure = text(Text::ConfirmFirmwareUpdate);
    // The extra line belongs to an image older than the board. The minor version is shown with two
    // digits: 3 becomes 2.03.
    std::string downgrade =
        sure + "\n" + "Maybe downgrading firmware. Check the file !\n(2.03 -> 1.05)";
    Bytes unsignedImage = firmwareImage("V1.05");
    // Replaces the signature with a text of the same length, so the version V1.05 behind it stays
    // in place. That would be a downgrade from 2.03, but without the signature the version is not
    // believed and the line does not appear.
    putText(unsignedImage, 22, "XXFIRMWARE");
    // Needed after the change above: the image's words no longer sum to 0, and the checksum
    // question would come up as well.
    sealFirmware(unsignedImage);
    using R = MessageResult;
    // The order of the questions shows in the cases with a bad checksum: it is asked about first,
    // and a Cancel there ends the check before the confirmation. A board that refuses firmware
    // stops the update without a question, so that case is Refused, while a Cancel by the user is
    // Declined.
    const Case cases[] = {
        {"upgrade confirmed", firmwareImage("V2.04"), 0, true, {R::Ok}, true, {sure}, 0, true},
        {"same version", firmwareImage("V2.03"), 0, true, {R::Ok}, true, {sure}, 0, true},
        {"upgrade cancelled",
         firmwareImage("V3.00"),
         0,
         true,
         {R::Cancel},
         false,
         {sure},
         0,
         false,
         Outcome::Declined},
        {"downgrade", firmwareImage("V1.05"), 0, true, {R::Ok}, true, {downgrade}, 0, true},
        {"no signature, no downgrade line", unsignedImage, 0, true, {R::Ok}, true, {sure}, 0, true},
        {"board refuses firmware",
         firmwareImage("V2.04"),
         0,
         false,
         {},
         false,
         {text(Text::FirmwareUpdateNotSupported)},
         0,
         false,
         Outcome::Refused},
        {"bad checksum, go on",
         firmwareImage("V2.04", 0x400, false),
         0,
         true,
         {R::Ok, R::Ok},
         true,
         {text(Text::BadChecksumQuestion), sure},
         0,
         true},
        {"bad checksum, cancel",
         firmwareImage("V2.04", 0x400, false),
         0,
         true,
         {R::Cancel},
         false,
         {text(Text::BadChecksumQuestion)},
         0,
         false,
         Outcome::Declined},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST_F(UpdateChecks, FirmwareElsewhereAndOtherFiles) {
    using R = MessageResult;
    // A correct image in signature and checksum, but at 0x20001 bytes too big to count as
    // firmware. At address 0 it is therefore refused as data in the firmware area.
    Bytes tooLarge = firmwareImage("V1.05", 0x20001);
    // Retry moves the image to address 0 and marks a firmware update, without the usual
    // confirmation after it. Ignore sends the image to 0x8000 like plain data, so nothing is
    // pending. If the board does not allow firmware, address 0 is not on offer and the box asks
    // just for Ok or Cancel. For plain data 0x3FFF is the last forbidden address and 0x4000 the
    // first allowed one.
    const Case cases[] = {
        {"abort",
         firmwareImage("V2.04"),
         0x8000,
         true,
         {R::Abort},
         false,
         {text(Text::FirmwareAwayFromZeroChoice)},
         0x8000,
         false,
         Outcome::Declined},
        {"retry forces address 0",
         firmwareImage("V2.04"),
         0x8000,
         true,
         {R::Retry},
         true,
         {text(Text::FirmwareAwayFromZeroChoice)},
         0,
         true},
        {"ignore",
         firmwareImage("V2.04"),
         0x8000,
         true,
         {R::Ignore},
         true,
         {text(Text::FirmwareAwayFromZeroChoice)},
         0x8000,
         false},
        {"not allowed, ok",
         firmwareImage("V2.04"),
         0x8000,
         false,
         {R::Ok},
         true,
         {text(Text::FirmwareAwayFromZero)},
         0x8000,
         false},
        {"not allowed, cancel",
         firmwareImage("V2.04"),
         0x8000,
         false,
         {R::Cancel},
         false,
         {text(Text::FirmwareAwayFromZero)},
         0x8000,
         false,
         Outcome::Declined},
        {"data below 0x4000",
         plainData(64),
         0x3FFF,
         true,
         {},
         false,
         {text(Text::DataInFirmwareArea)},
         0x3FFF,
         false,
         Outcome::Refused},
        {"data at 0x4000", plainData(64), 0x4000, true, {}, true, {}, 0x4000, false},
        {"too large for firmware",
         tooLarge,
         0,
         true,
         {},
         false,
         {text(Text::DataInFirmwareArea)},
         0,
         false,
         Outcome::Refused},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST_F(UpdateChecks, VanishedFileEndsQuietly) {
    LoaderDialog& loader = openWindow();
    loader.session().filePath = folder.pathOf("gone.bin");
    // Set as if left from an earlier check; it must be cleared on this early way out too, or a
    // later step could take the update for one of firmware.
    loader.session().firmwareUpdatePending = true;
    EXPECT_FALSE(loader.session().CheckBeforeUpdate());
    EXPECT_FALSE(loader.session().firmwareUpdatePending);
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_EQ(loader.session().updateResult->outcome, Outcome::Refused);
}

TEST_F(LoaderWindowTest, UpdateRefusals) {
    openWindow();
    // There is neither a file nor a device here, and the box speaks of the file: that check comes
    // before the attempt to open a link.
    host.click(IdUpdateButton);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text, "Please, choose first a file !");
    EXPECT_EQ(host.boxes()[0].caption, "No File choosen");
    EXPECT_EQ(window->session().updateResult->outcome, Outcome::Refused);

    midi.outputs = {"USB out"};
    midi.inputs = {"USB in"};
    host.click(IdRefreshButton);
    // Set after the Refresh, so the window has found and chosen its devices and the failure comes
    // from the opening that the update itself makes.
    midi.busy = true;
    window->session().filePath = folder.write("p.TQP", presetFile());
    host.click(IdUpdateButton);
    ASSERT_EQ(host.boxes().size(), 2u);
    EXPECT_EQ(host.boxes()[1].text,
              "Unable to open specified communication device.\nTry an other one.");
    EXPECT_EQ(host.boxes()[1].caption, "Error");
    // A link that does not open is told apart from a refusal by the checks, which was the outcome
    // of the first click.
    EXPECT_EQ(window->session().updateResult->outcome, Outcome::LinkFailed);
}

} // namespace
} // namespace boardload::testing
