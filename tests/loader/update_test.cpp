// Updates end to end: the loader window on the scripted host, the simulated board in process
// and virtual time. Each test chooses a file, presses Update and reads what the board holds and
// what the window shows.

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"
#include "sim/in_process_board.h"
#include "testing/full_match.h"
#include "testing/quiet_devices.h"
#include "testing/scripted_host.h"
#include "testing/upload_files.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace boardload::testing {
namespace {

using ::testing::HasSubstr;

// "written into memory in less than 1 second" or "... in 3 s".
const std::string elapsed = "(in less than 1 second|in [0-9]+ s)";

// Serial ports of the simulated board that refuse to run at 115200 baud.
class SlowOnlySerial final : public SerialSystem {
public:
    // The wrapper refers to the ports without owning them, so the board behind them has to outlive
    // it.
    explicit SlowOnlySerial(SerialSystem& ports) : inner(ports) {}
    std::unique_ptr<SerialPort> open(unsigned portNumber) override {
        std::unique_ptr<SerialPort> port = inner.open(portNumber);
        // A port that does not open stays a null pointer, so the link sees the same failure as
        // without the wrapper.
        return port ? std::make_unique<SlowOnlyPort>(std::move(port)) : nullptr;
    }

private:
    // Declared after open() uses it, which works because member function bodies are compiled once
    // the whole class is known.
    class SlowOnlyPort final : public SerialPort {
    public:
        explicit SlowOnlyPort(std::unique_ptr<SerialPort> port) : inner(std::move(port)) {}
        bool configure(SerialSpeed speed) override {
            // At 115200 the inner port is not even asked, so the line keeps the speed it had.
            // Other speeds get the inner port's own answer.
            return speed != SerialSpeed::Baud115200 && inner->configure(speed);
        }
        bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) override {
            return inner->read(destination, count, got);
        }
        bool write(const std::uint8_t* bytes, std::size_t count) override {
            return inner->write(bytes, count);
        }
        void drain() override { inner->drain(); }

    private:
        // Owning the inner port ties its lifetime to the wrapper: when the link drops the one, the
        // other closes with it.
        std::unique_ptr<SerialPort> inner;
    };

    SerialSystem& inner;
};

// MIDI devices whose board can be swapped for another behind the same names, as behind a MIDI
// interface.
class SwappableMidi final : public MidiSystem {
public:
    // Held as a pointer because the test sets it to another board's devices later, which a
    // reference would not allow.
    explicit SwappableMidi(MidiSystem& devices) : current(&devices) {}
    unsigned outputCount() override { return current->outputCount(); }
    unsigned inputCount() override { return current->inputCount(); }
    std::string outputName(unsigned index) override { return current->outputName(index); }
    std::string inputName(unsigned index) override { return current->inputName(index); }
    // The board is looked up at each opening, so a swap takes effect from the next opening on,
    // while a port opened earlier stays with the board it came from.
    std::unique_ptr<MidiOutputPort> openOutput(unsigned index) override {
        return current->openOutput(index);
    }
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputSink& sink) override {
        return current->openInput(index, sink);
    }

    // Public so that a test can swap the board in mid-run. The devices are not owned and have to
    // exist for as long as they are used through here.
    MidiSystem* current;
};

// MIDI devices on which a cancel request comes, as from Ctrl-C on the console, as the link opens
// an output for the given time.
class InterruptedMidi final : public MidiSystem {
public:
    // The opening that raises the request is counted from 1, over the life of this object. A test
    // therefore has to create it before the window opens if the detection's opening is to count.
    InterruptedMidi(MidiSystem& devices, Wakeup& cancelTo, unsigned cancelAtOpening)
        : inner(devices), wakeup(cancelTo), cancelAt(cancelAtOpening) {}
    unsigned outputCount() override { return inner.outputCount(); }
    unsigned inputCount() override { return inner.inputCount(); }
    std::string outputName(unsigned index) override { return inner.outputName(index); }
    std::string inputName(unsigned index) override { return inner.inputName(index); }
    std::unique_ptr<MidiOutputPort> openOutput(unsigned index) override {
        // The request is raised before the port opens, and the opening itself still goes through.
        // It is thus the link's waits that meet the cancel request, not a failed opening.
        if (++openings == cancelAt) {
            wakeup.requestCancel();
        }
        return inner.openOutput(index);
    }
    // Openings of inputs are passed on uncounted, since a link opens an output and an input
    // together and would otherwise count twice.
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputSink& sink) override {
        return inner.openInput(index, sink);
    }

private:
    MidiSystem& inner;
    Wakeup& wakeup;
    unsigned cancelAt;
    unsigned openings = 0;
};

// Most tests run startBoard, openWindow and upload in that order, and then read the board's
// record, the host's boxes and the last result. A click on Update returns when the update has
// ended, so there is nothing to wait for. What has to happen during an update is queued on the
// host beforehand as a message, which the update takes between its steps.
class UpdateTest : public ::testing::Test {
protected:
    // A flash board of model 7 announcing 128-word packets, firmware 1.05.
    void startBoard(sim::BoardConfig config = {}, sim::FaultPlan faults = {},
                    bool unplugWhileRestarting = false) {
        sim::InProcessOptions options;
        options.config = config;
        options.faults = faults;
        options.unplugWhileRestarting = unplugWhileRestarting;
        // The board runs on the fixture's clock, so virtual time goes on when a test starts one
        // board after another. The new board replaces the old one and its record with it, so
        // nothing may be read through references taken before.
        bench = std::make_unique<sim::InProcessBoard>(options, clock);
    }
    LoaderDialog& openWindow() {
        // A test that does not care about the board gets the default one. One that does has to
        // call startBoard first.
        if (!bench) {
            startBoard();
        }
        // A wrapper takes effect if it is set before this call, as this is the place where it is
        // chosen over the board's own devices.
        MidiSystem& midi = midiWrapper ? *midiWrapper : bench->midi();
        SerialSystem& serial = serialWrapper ? *serialWrapper : bench->serial();
        LinkSystems systems{midi, serial, bench->clock(), &host};
        window = std::make_unique<LoaderDialog>(systems, files);
        // Opening the window also runs the board detection, so the session holds the board's
        // identity when this function returns.
        host.open(*window);
        return *window;
    }
    // Drops the file on the window and presses Update.
    std::string upload(const std::string& name, const Bytes& bytes) {
        // Tests that fill in a field or queue an answer open the window themselves beforehand. For
        // the others it happens here, with the default board if none was started.
        if (!window) {
            openWindow();
        }
        // The file is written before the drop, which makes the window read its size and header and
        // may set the destination.
        std::string path = folder.write(name, bytes);
        host.drop({path});
        host.click(IdUpdateButton);
        // The text left at the end. What the status box showed on the way is found through
        // statusShowed().
        return host.controlText(IdStatusBox);
    }
    std::vector<std::uint16_t> boardWords(std::uint32_t address, std::size_t count) const {
        std::vector<std::uint16_t> words;
        for (std::size_t i = 0; i < count; ++i) {
            // Board addresses count 16-bit words, so consecutive words are one address apart and
            // not two.
            words.push_back(
                bench->board().memory().wordAt(address + static_cast<std::uint32_t>(i)));
        }
        return words;
    }
    // What the board should hold for a file: words with the low byte first, and 0xFF as the high
    // byte after an odd end. The bytes 12 34 56 give 0x3412 and 0xFF56.
    static std::vector<std::uint16_t> fileWords(const Bytes& bytes) {
        std::vector<std::uint16_t> words;
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            std::uint16_t high = i + 1 < bytes.size() ? bytes[i + 1] : 0xFF;
            words.push_back(static_cast<std::uint16_t>(bytes[i] | high << 8));
        }
        return words;
    }
    // Looked up anew at every call, so it follows the board now running; after another
    // startBoard() the earlier record is gone.
    const sim::BoardRecord& record() const { return bench->board().record(); }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : host.boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // Searches all the texts the status box has had on this host, including those since replaced.
    // This is how progress lines are checked after the result has overwritten them.
    bool statusShowed(const std::string& text) const {
        const auto& texts = host.texts(IdStatusBox);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Refers into the open window's session, so it has to be read before the window is reset.
    const UpdateResult& lastUpdate() const { return window->session().updateResult.value(); }

    // The order of the members matters, as they are destroyed from the last to the first. The
    // window goes before the files, the host and the wrappers it uses, the wrappers before the
    // board they refer to, and the clock goes last because the board runs on it.
    SimulatedClock clock;
    std::unique_ptr<sim::InProcessBoard> bench;
    // Left null, the board's own devices are used. A wrapper stays in place when a test starts
    // another board, but it then still refers to the devices it was made with.
    std::unique_ptr<MidiSystem> midiWrapper;
    std::unique_ptr<SerialSystem> serialWrapper;
    ScriptedHost host;
    TempFolder folder;
    DiskFileStore files;
    std::unique_ptr<LoaderDialog> window;
};

// The plain successful case, checked from all sides: the words in the board, the erasure, the
// progress lines, the state of the controls and the structured result. No destination is entered;
// dropping the preset sets 0x70000.
TEST_F(UpdateTest, PresetIntoFlash) {
    LoaderDialog& loader = openWindow();
    EXPECT_THAT(loader.session().boardInfoText, HasSubstr("\nFirmware version= 1.05 (0x312E3035)"));
    EXPECT_FALSE(host.isControlEnabled(IdMemoryTypeCombo)) << "the named board fixes flash";
    Bytes preset = presetFile();
    std::string result = upload("my.TQP", preset);

    // The expected text is a regular expression because the durations vary, hence the escaped
    // parentheses around the erase time.
    EXPECT_THAT(result, MatchesFully("0x3A words written into memory " + elapsed + " \\(erased " +
                                     elapsed + "\\)"));
    EXPECT_EQ(boardWords(0x70000, 58), fileWords(preset));
    ASSERT_EQ(record().erasures.size(), 1u);
    EXPECT_EQ(record().erasures[0].address, 0x70000u);
    // The length goes out in words, as long as the data and not rounded up to whole sectors: 58 is
    // 0x3A.
    EXPECT_EQ(record().erasures[0].length, 58u);
    EXPECT_TRUE(record().programSelections.empty());
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_TRUE(statusShowed("Requesting Target IDs"));
    EXPECT_TRUE(statusShowed("Wait Flash(s) to be erased ..."));
    EXPECT_TRUE(statusShowed("downloading into memory ... (0x3A words)"));
    // The progress line shows the address behind the last word sent: 0x70000 + 0x3A = 0x7003A.
    EXPECT_TRUE(statusShowed("downloading into memory ...  (0x0007003A)   "));

    // The window is back in its idle state.
    for (int id : {IdUpdateButton, IdOk, IdDestinationField, IdDestinationLabel, IdMidiRadio,
                   IdMidiOutCombo, IdMidiInCombo, IdRefreshButton}) {
        EXPECT_TRUE(host.isControlEnabled(id)) << id;
    }
    // The memory type stays locked after the update, since the named board still fixes it.
    // Restoring the controls must not simply enable them all.
    EXPECT_FALSE(host.isControlEnabled(IdMemoryTypeCombo));
    EXPECT_TRUE(host.isControlShown(IdBrowseButton));
    EXPECT_TRUE(host.isControlShown(IdFileNameLine));
    EXPECT_FALSE(host.isControlShown(IdProgressBar));
    EXPECT_EQ(host.focused(), 0);
    // The link is closed after the update, which leaves the port free for the next detection or
    // for another program.
    EXPECT_FALSE(loader.session().link.isOpen());

    EXPECT_EQ(loader.session().detectionResult,
              (IdentityResult{Outcome::BoardFound, {0x87, 5, 7, 0x312E3035}}));
    EXPECT_EQ(lastUpdate().outcome, Outcome::Written);
    EXPECT_EQ(lastUpdate().failure, std::nullopt);
    EXPECT_EQ(lastUpdate().words, 0x3Au);
    EXPECT_EQ(lastUpdate().wordsWritten, 0x3Au);
    EXPECT_TRUE(lastUpdate().eraseSeconds.has_value());
    EXPECT_TRUE(lastUpdate().downloadSeconds.has_value());
    EXPECT_EQ(lastUpdate().bankSelection, std::nullopt) << "a preset selects nothing";
    EXPECT_EQ(lastUpdate().restart, std::nullopt);
}

TEST_F(UpdateTest, PresetIntoRam) {
    sim::BoardConfig ram;
    // This code stands for a board with RAM: the window picks memory type 0 and the update has no
    // erase step.
    ram.code = 0x01;
    startBoard(ram);
    LoaderDialog& loader = openWindow();
    EXPECT_EQ(loader.session().memoryTypeIndex, 0);
    Bytes preset = presetFile();
    EXPECT_THAT(upload("ram.TQP", preset),
                MatchesFully("0x3A words written into memory " + elapsed));
    // Without an erasure the result line has no erase time either, so the pattern above ends after
    // the first duration.
    EXPECT_TRUE(record().erasures.empty());
    EXPECT_EQ(boardWords(0x70000, 58), fileWords(preset));
    ASSERT_EQ(record().packets.size(), 1u);
    EXPECT_EQ(record().packets[0].words, 58u) << "code without bit 7: packets as long as the data";
    EXPECT_EQ(lastUpdate().eraseSeconds, std::nullopt) << "nothing erased";
    EXPECT_TRUE(lastUpdate().downloadSeconds.has_value());
}

// The bank's table names bank 3 for program 5. The file is 2048 words long, the 0x800 of the
// result line, and goes to 0x80000 as the header proposes no address of its own.
TEST_F(UpdateTest, BankIsSelectedOnEveryChannelAfterItsUpload) {
    Bytes bank = bankWithPrograms("0033", 498, {{5, 3}});
    EXPECT_THAT(upload("sounds.TQB", bank), HasSubstr("0x800 words written into memory"));
    EXPECT_EQ(boardWords(0x80000, 2048), fileWords(bank));
    clock.advance(10'000); // the selection is still on its way
    std::vector<sim::ProgramSelection> expected;
    // The lists are compared in order, so the selections must come once per channel, from 0 up to
    // 15.
    for (unsigned channel = 0; channel < 16; ++channel) {
        expected.push_back({channel, 3, 5});
    }
    EXPECT_EQ(record().programSelections, expected);
    EXPECT_EQ(lastUpdate().bankSelection, (BankSelection{3, 5}));
}

// A board taking firmware updates: device 25, model 35, firmware 1.05.
sim::BoardConfig firmwareBoard(std::uint32_t version = 0x312E3035) {
    // The version holds four ASCII characters, the first in the highest byte: 0x312E3035 is 1.05
    // and 0x322E3130 is 2.10. The tests pass other values to start from an older or newer
    // firmware.
    sim::BoardConfig config;
    config.device = 25;
    config.model = 35;
    config.version = version;
    return config;
}

// The destination stays at 0, but the update writes the image at 0x4000000. After the transfer the
// board restarts and is identified again, and the report compares the version from before with the
// one found then.
TEST_F(UpdateTest, FirmwareUpgradeAtZeroGoesToTheOverrideAndIsCheckedAfterTheRestart) {
    startBoard(firmwareBoard());
    openWindow();
    Bytes image = firmwareImage("V2.01", 0x300);
    std::string result = upload("fw.bin", image);

    // Exactly two boxes: the confirmation before the transfer and the report after the restart.
    // The host's answer to the first one lets the update go on.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{text(Text::ConfirmFirmwareUpdate),
                                                    "Firmware upgrade successful (1.05 -> 2.01)"}));
    EXPECT_EQ(host.boxes().back().caption, "Firmware updating process");
    EXPECT_EQ(host.boxes().back().icon, MessageIcon::None);
    EXPECT_EQ(boardWords(0x4000000, 0x180), fileWords(image));
    EXPECT_EQ(record().erasures.at(0).address, 0x4000000u);
    // The second packet starts 128 words, or 0x80, behind the first. The address the board really
    // gets runs on from 0x4000000.
    EXPECT_EQ(record().packets.at(1).address, 0x4000080u);
    // The window shows the destination, not where the board puts the image.
    EXPECT_TRUE(statusShowed("downloading into memory ...  (0x00000080)   "));
    EXPECT_TRUE(statusShowed(text(Text::WaitingForFirmwareStart)));
    // The session takes over the version found by the look after the restart; 1.05 here would mean
    // that the detection's values were kept.
    EXPECT_EQ(window->session().board.boardFwMajor, 2);
    EXPECT_EQ(window->session().board.boardFwMinor, 1);
    EXPECT_EQ(record().restarts, 1u);
}

// Versions compare by major number first and then by minor number. From 1.10 to 2.01 is an upgrade
// although 1 is less than 10, and from 2.10 to 2.09 is a downgrade because 9 is less than 10. A
// downgrade is mentioned twice, as a warning in the confirmation and in the report.
TEST_F(UpdateTest, RestartReportComparesTheVersions) {
    struct Case {
        std::uint32_t before;
        const char* image;
        std::vector<std::string> boxes;
        FirmwareRestart restart;
    };
    std::string sure = text(Text::ConfirmFirmwareUpdate);
    const Case cases[] = {
        {0x322E3033,
         "V1.05",
         {sure + "\nMaybe downgrading firmware. Check the file !\n(2.03 -> 1.05)",
          "Firmware downgrade (2.03 -> 1.05)"},
         {Outcome::FirmwareDowngraded, {{2, 3}}, {{1, 5}}}},
        // The text calls it an upgrade; the result tells the version did not change.
        {0x312E3035,
         "V1.05",
         {sure, "Firmware upgrade successful (1.05 -> 1.05)"},
         {Outcome::FirmwareUnchanged, {{1, 5}}, {{1, 5}}}},
        {0x312E3130,
         "V2.01",
         {sure, "Firmware upgrade successful (1.10 -> 2.01)"},
         {Outcome::FirmwareUpgraded, {{1, 10}}, {{2, 1}}}},
        {0x322E3130,
         "V2.09",
         {sure + "\nMaybe downgrading firmware. Check the file !\n(2.10 -> 2.09)",
          "Firmware downgrade (2.10 -> 2.09)"},
         {Outcome::FirmwareDowngraded, {{2, 10}}, {{2, 9}}}},
    };
    for (const Case& c : cases) {
        startBoard(firmwareBoard(c.before));
        // A fresh host has no boxes and no status texts, so each case sees its own alone. It is
        // assigned in place and the object stays the same one.
        host = ScriptedHost();
        // The window of the previous case goes before the next one opens, so the two are not open
        // on the same host.
        window.reset();
        openWindow();
        upload("fw.bin", firmwareImage(c.image, 0x300));
        EXPECT_EQ(boxTexts(), c.boxes) << c.image;
        EXPECT_EQ(lastUpdate().outcome, Outcome::Written) << c.image;
        // Compares the outcome and both versions. This is where an unchanged version shows, as its
        // message reads like an upgrade.
        EXPECT_EQ(lastUpdate().restart, c.restart) << c.image;
    }
}

// A board back after 6200 ms is missed by the look at 6 s and found by the one at 6.4 s. One that
// takes 30 s is missed by both, and the user is told so.
TEST_F(UpdateTest, RestartCheckTriesTwiceBeforeGivingUp) {
    struct Case {
        std::uint32_t restartMillis;
        std::string report;
        Outcome restart;
    };
    // The first look comes 6 s after the upload; the second one 400 ms later.
    const Case cases[] = {
        {6200, "Firmware upgrade successful (1.05 -> 2.01)", Outcome::FirmwareUpgraded},
        {30000, text(Text::NoBoardRestartIt), Outcome::BoardNotFoundAgain},
    };
    for (const Case& c : cases) {
        sim::BoardConfig config = firmwareBoard();
        config.restartMillis = c.restartMillis;
        startBoard(config);
        host = ScriptedHost();
        window.reset();
        openWindow();
        upload("fw.bin", firmwareImage("V2.01", 0x300));
        EXPECT_EQ(host.boxes().back().text, c.report);
        // The two looks after the restart, each ending with the board information.
        const auto& info = host.texts(IdBoardInfo);
        // Guards the index size() - 2 below, which would wrap round on a shorter list.
        ASSERT_GE(info.size(), 2u);
        // The first look fails in both cases, which shows that the success of the first case came
        // from the second look.
        EXPECT_EQ(info[info.size() - 2], text(Text::NoBoard));
        // Compares two conditions: the last look may show no board exactly when the report says
        // so.
        EXPECT_EQ(info.back() == text(Text::NoBoard), c.report == text(Text::NoBoardRestartIt));
        ASSERT_TRUE(lastUpdate().restart.has_value());
        EXPECT_EQ(lastUpdate().restart->outcome, c.restart);
        // The version after the restart is present when the board was found and absent when it was
        // not, so a reader can tell that case without the message.
        EXPECT_EQ(lastUpdate().restart->after.has_value(),
                  c.restart != Outcome::BoardNotFoundAgain);
    }
}

TEST_F(UpdateTest, RestartCheckWithTheBoardStillUnpluggedReportsNoBoard) {
    sim::BoardConfig config = firmwareBoard();
    config.restartMillis = 30000;
    // The last argument makes the board's MIDI devices disappear during the restart, as when a USB
    // board drops off the bus. The looks then find no device at all instead of a silent one.
    startBoard(config, {}, true);
    // Set before the window opens, since the serial system is chosen there. Without it the loader
    // could turn to the simulated board's serial port.
    serialWrapper = std::make_unique<QuietSerial>(); // no serial port to fall back on
    openWindow();
    upload("fw.bin", firmwareImage("V2.01", 0x300));
    EXPECT_FALSE(host.isControlEnabled(IdMidiRadio)) << "the board's devices are gone";
    EXPECT_EQ(host.boxes().back().text, text(Text::NoBoardRestartIt));
    // The version from before the update is still reported; the one after it is left empty instead
    // of repeating the old one.
    EXPECT_EQ(lastUpdate().restart,
              (FirmwareRestart{Outcome::BoardNotFoundAgain, FirmwareVersion{1, 5}, std::nullopt}));
}

// Ctrl-C during the look for the restarted board (the link's third opening, after the detection's
// and the Update's) ends the look as it ends the wait before it.
TEST_F(UpdateTest, RestartLookStoppedLeavesTheFirmwareUnchecked) {
    sim::BoardConfig config = firmwareBoard();
    config.restartMillis = 30000;
    startBoard(config);
    // The opening count starts with this object, so it has to be in place before the window's
    // detection, which is the first of the three.
    midiWrapper = std::make_unique<InterruptedMidi>(bench->midi(), clock.wakeup(), 3);
    openWindow();
    const std::string shown = upload("fw.bin", firmwareImage("V2.01", 0x300));
    // The look after the restart replaces the detection's result, so the session shows that it was
    // stopped.
    EXPECT_EQ(window->session().detectionResult->outcome, Outcome::Stopped);
    EXPECT_EQ(lastUpdate().restart,
              (FirmwareRestart{Outcome::RestartNotChecked, FirmwareVersion{1, 5}, std::nullopt}));
    // The confirmation is the only box. The note that the restart was not checked goes to the
    // status text instead, below the result line.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{text(Text::ConfirmFirmwareUpdate)})
        << "no report of a look that did not happen";
    EXPECT_THAT(shown, HasSubstr(std::string("\n").append(text(Text::RestartNotChecked))));
    // The request was used up by the look it stopped and does not linger to cut a later wait.
    EXPECT_FALSE(clock.wakeup().cancelRequested());
}

TEST_F(UpdateTest, RetryWritesFirmwareAtZeroWithoutAskingAgain) {
    startBoard(firmwareBoard());
    openWindow();
    // Answers are queued ahead because the boxes come up while the click below is still running.
    // This one goes to the first box.
    host.answerNext(MessageResult::Retry);
    std::string path = folder.write("fw.bin", firmwareImage("V2.01", 0x300));
    host.drop({path});
    // Entered after the drop, because a drop can change the destination itself, as a preset does
    // by setting 0x70000.
    host.setControlText(IdDestinationField, "0x8000");
    host.click(IdUpdateButton);
    ASSERT_GE(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text, text(Text::FirmwareAwayFromZeroChoice));
    // The second box is already the report after the restart: Retry counts as the confirmation and
    // no further question comes in between.
    EXPECT_EQ(host.boxes()[1].text, "Firmware upgrade successful (1.05 -> 2.01)");
    // The image goes where firmware at 0 goes; the 0x8000 that was entered is dropped.
    EXPECT_EQ(record().erasures.at(0).address, 0x4000000u);
}

// After a failed firmware transfer the board is still looked for, and the version found decides
// the report. A board still on 1.05 was not updated. One that answers with 2.01 was, even though
// its last answer got lost.
TEST_F(UpdateTest, FailedFirmwareTransferClaimsNoUpgradeButARestartCounts) {
    struct Case {
        const char* what;
        sim::FaultPlan faults;
        bool unplugWhileRestarting;
        const char* result;
        std::string report;
        Outcome restart;
    };
    const Case cases[] = {
        {"second packet aborted",
         sim::FaultPlan{.packetFaults = {{2, sim::Reply::withStatus(sim::Reply::StatusAbort)}}},
         false, "Board aborts operation !", "Firmware not updated: the board still runs 1.05",
         Outcome::FirmwareUnchanged},
        {"erase aborted",
         sim::FaultPlan{.eraseReply = sim::Reply::withStatus(sim::Reply::StatusAbort)}, false,
         "Trouble in Flash erasing!", "Firmware not updated: the board still runs 1.05",
         Outcome::FirmwareUnchanged},
        // The board restarts on the new image before its last answer gets out.
        {"last answer lost in the restart", sim::FaultPlan{}, true, "! Timeout encountered !",
         "Firmware upgrade successful (1.05 -> 2.01)", Outcome::FirmwareUpgraded},
    };
    for (const Case& c : cases) {
        startBoard(firmwareBoard(), c.faults, c.unplugWhileRestarting);
        host = ScriptedHost();
        window.reset();
        openWindow();
        upload("fw.bin", firmwareImage("V2.01", 0x300));
        // The result line, before the restart check refreshes the status box.
        const auto& texts = host.texts(IdStatusBox);
        // Searches the whole history of the status box, because the look after the restart writes
        // new texts over the result line.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find(c.result) != std::string::npos;
        })) << c.what;
        EXPECT_EQ(boxTexts(),
                  (std::vector<std::string>{text(Text::ConfirmFirmwareUpdate), c.report}))
            << c.what;
        // The transfer's failure stands beside what the look found.
        EXPECT_EQ(lastUpdate().outcome, Outcome::TransferFailed) << c.what;
        ASSERT_TRUE(lastUpdate().restart.has_value()) << c.what;
        EXPECT_EQ(lastUpdate().restart->outcome, c.restart) << c.what;
    }
}

TEST_F(UpdateTest, FailuresShowTheirReason) {
    using sim::Reply;
    // Part of the expected texts, since the messages without a progress line begin with the name
    // of the file.
    const std::string name = "data.bin";
    using Step = TransferStep;
    // The file has 0x300 bytes or 0x180 words, three packets of 0x80 words at 0x8000, 0x8080 and
    // 0x8100. Faults name packets from 1, so an abort of the third leaves 0x100 words written and
    // the range 0x8100 to 0x817F in the message.
    struct Case {
        const char* what;
        sim::FaultPlan faults;
        std::string result;
        // What the result says: the outcome, the failure and the words the board accepted.
        Outcome outcome;
        // The number at the end is 21 when a step gives up after 21 refusals in a row, 1 when a
        // single abort, silence or unknown status ends it, and 0 when the identification got no
        // reply. A success has no failure at all.
        std::optional<TransferFailure> failure;
        std::uint32_t wordsWritten;
    };
    const Case cases[] = {
        {"no identity reply", sim::FaultPlan{.noIdentityReply = true},
         name + "\nBoard does not answer !\nCheck the communication link interface.",
         Outcome::NoBoard, TransferFailure{Step::Identification, AnswerTimeout, 0}, 0},
        {"erase aborted", sim::FaultPlan{.eraseReply = Reply::withStatus(Reply::StatusAbort)},
         name + "\nTrouble in Flash erasing!\nMay check the hardware memories.",
         Outcome::TransferFailed, TransferFailure{Step::Erasure, AnswerAbort, 1}, 0},
        {"erase unanswered", sim::FaultPlan{.eraseReply = Reply::silence()},
         name + "\nTrouble in Flash erasing!\nMay check the hardware memories.",
         Outcome::TransferFailed, TransferFailure{Step::Erasure, AnswerTimeout, 1}, 0},
        {"erase refused 21 times",
         sim::FaultPlan{.eraseReply = Reply::withStatus(Reply::StatusNack)},
         name + "\nTrouble in Flash erasing!\nMay check the hardware memories.\nNACK received 21 "
                "consecutively !",
         Outcome::TransferFailed, TransferFailure{Step::Erasure, AnswerNack, 21}, 0},
        {"every packet refused", sim::FaultPlan{.nackEveryPacket = true},
         "\\{Elapsed time " + elapsed + " \\(erased " + elapsed +
             "\\)\\}\n! Error encountered during process ! \\(@ \\[0x8000 - 0x807F\\[ \\)\nNACK "
             "received 21 consecutively !",
         Outcome::TransferFailed, TransferFailure{Step::Download, AnswerNack, 21}, 0},
        {"third packet aborted",
         sim::FaultPlan{.packetFaults = {{3, Reply::withStatus(Reply::StatusAbort)}}},
         "\\{0x100 words Elapsed time " + elapsed + " \\(erased " + elapsed +
             "\\)\\}\nBoard aborts operation ! \\(@ \\[0x8100 - 0x817F\\[ \\)",
         Outcome::TransferFailed, TransferFailure{Step::Download, AnswerAbort, 1}, 0x100},
        {"second packet unanswered", sim::FaultPlan{.packetFaults = {{2, Reply::silence()}}},
         "\\{0x80 words Elapsed time " + elapsed + " \\(erased " + elapsed +
             "\\)\\}\n! Timeout encountered ! \\(@ \\[0x8080 - 0x80FF\\[ \\)",
         Outcome::TransferFailed, TransferFailure{Step::Download, AnswerTimeout, 1}, 0x80},
        {"unknown status", sim::FaultPlan{.packetFaults = {{1, Reply::withStatus(0x08)}}},
         "\\{Elapsed time " + elapsed + " \\(erased " + elapsed +
             "\\)\\}\nUnknown SYX received ! \\(@ \\[0x8000 - 0x807F\\[ \\)",
         Outcome::TransferFailed, TransferFailure{Step::Download, AnswerUnknown, 1}, 0},
        {"refused twice, then taken",
         sim::FaultPlan{.packetFaults = {{2, Reply::withStatus(Reply::StatusNack), 2}}},
         "0x180 words written into memory " + elapsed + " \\(erased " + elapsed + "\\)",
         Outcome::Written, std::nullopt, 0x180},
    };
    for (const Case& c : cases) {
        startBoard({}, c.faults);
        host = ScriptedHost();
        window.reset();
        LoaderDialog& loader = openWindow();
        // Plain data proposes no address, so the value entered here survives the drop inside
        // upload().
        host.setControlText(IdDestinationField, "0x8000");
        std::string result = upload(name, plainData(0x300));
        // A backslash marks an expected text as a regular expression. The others are compared
        // literally, so that their punctuation needs no escaping.
        if (c.result.find('\\') == std::string::npos) {
            EXPECT_EQ(result, c.result) << c.what;
        } else {
            EXPECT_THAT(result, MatchesFully(c.result)) << c.what;
        }
        // Whatever the failure, the link is closed and the window can be used again, so the user
        // can try once more.
        EXPECT_FALSE(loader.session().link.isOpen()) << c.what;
        EXPECT_TRUE(host.isControlEnabled(IdUpdateButton)) << c.what;
        EXPECT_FALSE(host.isControlShown(IdProgressBar)) << c.what;
        EXPECT_EQ(lastUpdate().outcome, c.outcome) << c.what;
        EXPECT_EQ(lastUpdate().failure, c.failure) << c.what;
        EXPECT_EQ(lastUpdate().wordsWritten, c.wordsWritten) << c.what;
        // The total stays the whole file's 0x180 words even if none was written; progress has to
        // be read from wordsWritten.
        EXPECT_EQ(lastUpdate().words, 0x180u) << c.what;
        EXPECT_EQ(lastUpdate().restart, std::nullopt) << c.what;
    }
}

TEST_F(UpdateTest, PacketRefusedTwiceShowsTheNackLine) {
    // The second packet is refused twice and then meets silence. The message is expected to say 3,
    // one more than the refusals.
    startBoard({}, {.packetFaults = {{2, sim::Reply::withStatus(sim::Reply::StatusNack), 2},
                                     {2, sim::Reply::silence(), 3}}});
    openWindow();
    host.setControlText(IdDestinationField, "0x8000");
    EXPECT_THAT(upload("d.bin", plainData(0x300)), HasSubstr("\nNACK received 3 consecutively !"));
}

TEST_F(UpdateTest, FileShrinkingDuringTheTransferFails) {
    // Every packet is refused once, so that a packet's sendings are not counted for the next.
    sim::FaultPlan faults;
    // 0x10000 bytes are 0x8000 words or 256 packets of 128 words, so this list covers every packet
    // of the file.
    for (unsigned packet = 1; packet <= 256; ++packet) {
        faults.packetFaults.push_back({packet, sim::Reply::withStatus(sim::Reply::StatusNack)});
    }
    startBoard({}, faults);
    openWindow();
    // Larger than what the file's reading may hold in advance.
    std::string path = folder.write("shrinking.bin", plainData(0x10000));
    // Queued messages are taken one at a time. This one uses up the first turn, so that the file
    // is cut when the download is already running.
    host.queueMessage(PendingMessage::Other); // after the erase wait
    host.queueMessage(PendingMessage::Other, [&] { std::filesystem::resize_file(path, 0x100); });
    host.drop({path});
    host.setControlText(IdDestinationField, "0x8000");
    host.click(IdUpdateButton);
    // The words and addresses are left open in the pattern, since the point of failure depends on
    // how much of the file had been read ahead.
    EXPECT_THAT(host.controlText(IdStatusBox),
                MatchesFully("\\{0x[0-9A-F]+ words Elapsed time " + elapsed + " \\(erased " +
                             elapsed +
                             "\\)\\}\n! Error encountered during process ! "
                             "\\(@ \\[0x[0-9A-F]+ - 0x[0-9A-F]+\\[ \\)"));
    // With every packet refused once, the whole file would take 512 sendings.
    EXPECT_LT(record().packets.size(), 2u * 256) << "the file's end is not sent";
    EXPECT_EQ(lastUpdate().outcome, Outcome::TransferFailed);
    // The count is 0 although the packets before it had been refused: the packet that could not be
    // read starts with a count of its own and was not sent.
    EXPECT_EQ(lastUpdate().failure, (TransferFailure{TransferStep::Download, std::nullopt, 0}))
        << "no answer was awaited for what could not be read";
}

// Plain data aimed at address 0 would land in the firmware's area. The refusal comes before the
// transfer, so the board sees neither an erasure nor a packet and the link is not left open.
TEST_F(UpdateTest, RefusedFileLeavesTheBoardAlone) {
    LoaderDialog& loader = openWindow();
    upload("low.bin", plainData(0x100)); // destination 0x0
    EXPECT_EQ(boxTexts(), std::vector<std::string>{text(Text::DataInFirmwareArea)});
    EXPECT_EQ(host.boxes()[0].caption, "Operation canceled");
    EXPECT_FALSE(loader.session().link.isOpen());
    EXPECT_TRUE(record().erasures.empty());
    EXPECT_TRUE(record().packets.empty());
    EXPECT_TRUE(host.isControlEnabled(IdUpdateButton));
    EXPECT_EQ(lastUpdate().outcome, Outcome::Refused);
}

// The flash ends at 0x200000: a file whose last word would lie there or beyond is refused before
// anything is erased (the erasure would wrap onto the flash's first sectors).
TEST_F(UpdateTest, FileRunningPastTheFlashEndIsRefused) {
    // The first case fits exactly: 0x1000 words from 0x1FF000 end at 0x200000. Sizes round up to
    // words, so 0x2001 bytes count as 0x1001 words and run over just as 0x2002 bytes do.
    const struct {
        const char* what;
        std::uint32_t address;
        std::size_t bytes;
        bool written;
    } cases[] = {
        {"ends at the last word", 0x1FF000, 0x2000, true},
        {"one word past it", 0x1FF000, 0x2002, false},
        {"its odd last byte past it", 0x1FF000, 0x2001, false},
        {"4 MiB from 0x1F0000", 0x1F0000, 0x400000, false},
        {"in the next period", 0x201000, 2, false},
    };
    openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases share one window and one board, so boxes and erasures add up and each case
        // is judged by what it adds.
        const std::size_t boxes = host.boxes().size();
        const std::size_t erasures = record().erasures.size();
        host.setControlText(IdDestinationField,
                            format("0x%lx", static_cast<unsigned long>(c.address)));
        upload("data.bin", plainData(c.bytes));
        EXPECT_EQ(lastUpdate().outcome, c.written ? Outcome::Written : Outcome::Refused);
        // A refused file must leave this count unchanged, which shows that the check comes before
        // the erasure.
        EXPECT_EQ(record().erasures.size(), erasures + (c.written ? 1 : 0));
        if (c.written) {
            EXPECT_EQ(host.boxes().size(), boxes);
            EXPECT_EQ(boardWords(c.address, c.bytes / 2), fileWords(plainData(c.bytes)));
            // A file that was written has brought up no box, so the checks of the refusal below do
            // not apply to it.
            continue;
        }
        ASSERT_EQ(host.boxes().size(), boxes + 1);
        EXPECT_EQ(host.boxes().back().caption, "Operation canceled");
        EXPECT_EQ(host.boxes().back().text,
                  format(text(Text::BeyondFlashEnd).c_str(),
                         static_cast<unsigned long long>((c.bytes + 1) / 2),
                         static_cast<unsigned long>(c.address), 0x200000ul));
    }
    // The loop builds its expected text from the same resource and would not notice a change of
    // wording. The text is therefore spelled out once here.
    EXPECT_EQ(text(Text::BeyondFlashEnd), "The file does not fit into the flash memory:\n0x%llX "
                                          "words from 0x%lx would run past its end at "
                                          "0x%lx.\nOPERATION NOT ALLOWED !");
}

// RAM has no size here: nothing past 0x200000 is refused.
TEST_F(UpdateTest, RamTakesAFileBeyondTheFlashEnd) {
    sim::BoardConfig ram;
    ram.code = 0x01;
    startBoard(ram);
    openWindow();
    // 0x1001 words from here reach the address 0x200000 itself, the first one a flash board would
    // refuse.
    host.setControlText(IdDestinationField, "0x1ff000");
    upload("data.bin", plainData(0x2002));
    EXPECT_EQ(lastUpdate().outcome, Outcome::Written);
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_EQ(boardWords(0x1FF000, 0x1001), fileWords(plainData(0x2002)));
}

// The file passes the checks and is gone when the transfer wants to open it. The message must name
// the missing file, and the board's memory must still be untouched.
TEST_F(UpdateTest, FileVanishingBeforeTheTransfer) {
    startBoard(firmwareBoard());
    openWindow();
    std::string path = folder.write("fw.bin", firmwareImage("V2.01", 0x300));
    host.drop({path});
    // The file goes while the user reads the confirmation.
    host.onBox = [&](const ScriptedHost::Box&) { std::filesystem::remove(path); };
    host.click(IdUpdateButton);
    EXPECT_TRUE(statusShowed("selected file is no longer existing !"));
    EXPECT_TRUE(record().erasures.empty());
    EXPECT_EQ(lastUpdate().outcome, Outcome::TransferFailed);
    // Only the step is set: no answer of the board was involved in the failure.
    EXPECT_EQ(lastUpdate().failure, TransferFailure{TransferStep::File});
    // Still a firmware image: the board is looked for again.
    EXPECT_TRUE(lastUpdate().restart.has_value());
}

// If the board agrees, the line goes to 115200 baud. If it does not, the line stays at 38400 and
// the upload still succeeds, just more slowly.
TEST_F(UpdateTest, SerialUploadAfterTheSpeedChange) {
    struct Case {
        bool boardAgrees;
        SerialSpeed speed;
    };
    for (Case c : {Case{true, SerialSpeed::Baud115200}, Case{false, SerialSpeed::Baud38400}}) {
        sim::BoardConfig config;
        config.answersBaudSwap = c.boardAgrees;
        startBoard(config);
        host = ScriptedHost();
        window.reset();
        LoaderDialog& loader = openWindow();
        host.click(IdSerialRadio);
        EXPECT_EQ(loader.session().linkSelector, 0x12u);
        Bytes preset = presetFile();
        EXPECT_THAT(upload("s.TQP", preset), HasSubstr("0x3A words written into memory"));
        // The line about the change must show in the one case and be absent in the other, so this
        // compares two conditions and does not just expect a text.
        EXPECT_EQ(statusShowed("Swapping BaudRate to 115200 ..."), c.boardAgrees);
        EXPECT_EQ(bench->serial().lineSpeed(), c.speed);
        EXPECT_EQ(boardWords(0x70000, 58), fileWords(preset));
    }
}

// A Ctrl-C after the detection has ended belongs to no wait of the Update: its identification
// is answered at the first request.
TEST_F(UpdateTest, ACancelRequestFromBeforeTheUpdateCutsNoWait) {
    openWindow();
    // Raised when the detection is over and the Update has not begun, so no wait is running that
    // it could belong to.
    clock.wakeup().requestCancel();
    EXPECT_THAT(upload("p.TQP", presetFile()), HasSubstr("0x3A words written into memory"));
    // A request left standing would have cut the first wait for the identity, and the count or the
    // result above would differ.
    EXPECT_EQ(record().identityRequests, 2u) << "the detection's and the Update's";
}

// The board agrees to 115200 baud but the computer's port cannot follow. The user gets a box about
// the speed and the general message that no board answers, while the result names the speed change
// as the step that failed.
TEST_F(UpdateTest, SerialSpeedChangeFailing) {
    sim::BoardConfig config;
    config.answersBaudSwap = true;
    startBoard(config);
    // Lower speeds still pass, so the link works up to the change. The wrapper has to be in place
    // before the window opens.
    serialWrapper = std::make_unique<SlowOnlySerial>(bench->serial());
    openWindow();
    host.click(IdSerialRadio);
    std::string result = upload("s.TQP", presetFile());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Unable to swap to baud rate: 115200."});
    EXPECT_EQ(host.boxes()[0].caption, "Major failure");
    EXPECT_EQ(result, "s.TQP\nBoard does not answer !\nCheck the communication link interface.");
    EXPECT_EQ(lastUpdate().outcome, Outcome::NoBoard);
    EXPECT_EQ(lastUpdate().failure, (TransferFailure{TransferStep::SpeedChange, std::nullopt, 0}));
}

// Two kinds of padding: an odd last byte is completed to a word with 0xFF, and a board with bit 7
// in its code gets its last packet filled up to 128 words. 600 bytes are 300 words, sent as 128,
// 128 and 44 or as three times 128.
TEST_F(UpdateTest, OddFilesAndPacketPadding) {
    struct Case {
        const char* what;
        std::uint8_t code;
        std::size_t bytes;
        std::vector<std::uint32_t> packetWords;
    };
    const Case cases[] = {
        {"five bytes", 0x01, 5, {3}},
        {"300 words", 0x01, 600, {128, 128, 44}},
        {"300 words to a full-packet board", 0x87, 600, {128, 128, 128}},
        {"odd file to a full-packet board", 0x87, 5, {128}},
    };
    for (const Case& c : cases) {
        sim::BoardConfig config;
        config.code = c.code;
        startBoard(config);
        host = ScriptedHost();
        window.reset();
        openWindow();
        host.setControlText(IdDestinationField, "0x8000");
        Bytes data = plainData(c.bytes);
        upload("odd.bin", data);
        std::vector<std::uint32_t> words;
        std::vector<std::uint32_t> addresses;
        for (const auto& packet : record().packets) {
            words.push_back(packet.words);
            addresses.push_back(packet.address);
        }
        EXPECT_EQ(words, c.packetWords) << c.what;
        EXPECT_EQ(addresses.front(), 0x8000u) << c.what;
        std::vector<std::uint16_t> expected = fileWords(data);
        // What the board should hold is measured by the words sent and not by the file's length,
        // so that the padding is checked as well.
        std::uint32_t written = 0;
        for (std::uint32_t w : c.packetWords) {
            written += w;
        }
        // Fills up with 0xFFFF. For five bytes to the full-packet board these are 3 words of the
        // file and 125 of padding; without padding the size does not change.
        expected.resize(written, 0xFFFF);
        EXPECT_EQ(boardWords(0x8000, written), expected) << c.what;
    }
}

// Model 9 on device 3: short packet form, 124-word packets, no answers.
sim::BoardConfig shortFormBoard() {
    sim::BoardConfig config;
    config.code = 0x05;
    config.device = 3;
    config.model = 9;
    // Makes the simulated board read the short form. The loader is not told; it has to find out
    // from the board's identity.
    config.shortPacketForm = true;
    return config;
}

TEST_F(UpdateTest, ShortPacketFormBoard) {
    startBoard(shortFormBoard());
    openWindow();
    clock.advance(10'000); // the notice is still on its way
    EXPECT_EQ(record().postIdentifyNotices, std::vector<std::uint8_t>{0});
    // 0x200 bytes are 256 words, which split into 124, 124 and 8.
    host.setControlText(IdDestinationField, "0x8000");
    Bytes data = plainData(0x200);
    EXPECT_THAT(upload("short.bin", data), HasSubstr("0x100 words written into memory"));
    // This board answers no packet, so the upload can return while the last one is still on its
    // way. Without this step the record could lack it.
    clock.advance(10'000);
    ASSERT_EQ(record().packets.size(), 3u) << "124-word packets";
    // No status means that the board sent no answer to the packet, and the upload must count it as
    // written without waiting for one.
    EXPECT_FALSE(record().packets[0].status.has_value());
    EXPECT_EQ(boardWords(0x8000, 0x100), fileWords(data));
}

// The detection sees a board with the short form, but another one is connected when Update is
// pressed. The transfer identifies the board again and has to use the form of the one it finds.
TEST_F(UpdateTest, PacketFormIsThatOfTheBoardFoundByTheTransfer) {
    startBoard(shortFormBoard());
    sim::InProcessBoard other({}, clock); // answers every packet
    auto devices = std::make_unique<SwappableMidi>(bench->midi());
    // Taken before the pointer moves into the fixture. Moving it leaves the object where it is, so
    // the reference stays good for the swap below.
    SwappableMidi& swappable = *devices;
    midiWrapper = std::move(devices);
    openWindow();
    // Without this the test would prove nothing, as the detection has to have chosen the other
    // form first.
    ASSERT_TRUE(window->session().shortPacketForm);
    swappable.current = &other.midi(); // another board on the same devices, not detected again
    host.setControlText(IdDestinationField, "0x8000");
    Bytes data = plainData(0x200);
    EXPECT_THAT(upload("swapped.bin", data), HasSubstr("0x100 words written into memory"));
    // 256 words came as two packets of 128; in the short form they would have been three.
    ASSERT_EQ(other.board().record().packets.size(), 2u);
    // The packet was answered, so the transfer was carried on with answers and not in the silent
    // form.
    EXPECT_EQ(other.board().record().packets[0].status, std::uint8_t{0x05});
    for (std::uint32_t i = 0; i < 0x100; ++i) {
        ASSERT_EQ(other.board().memory().wordAt(0x8000 + i), fileWords(data)[i]) << i;
    }
}

// The transfer keeps the file and the address it started with. A file dropped meanwhile changes
// the window's path and destination, which count for the next Update.
TEST_F(UpdateTest, DropDuringTheTransferChangesTheWindowOnly) {
    openWindow();
    std::string other = folder.write("other.TQP", presetFile());
    // The first message is taken after the erase wait, so the drop comes between packets.
    host.queueMessage(PendingMessage::Other);
    host.queueMessage(PendingMessage::Other, [&] { host.drop({other}); });
    host.setControlText(IdDestinationField, "0x8000");
    Bytes data = plainData(0x400);
    EXPECT_THAT(upload("first.bin", data), HasSubstr("0x200 words written into memory"));
    EXPECT_EQ(window->session().filePath, other);
    EXPECT_EQ(window->session().destinationAddress, 0x70000u);
    EXPECT_EQ(boardWords(0x8000, 0x200), fileWords(data));
    // Nothing at the dropped preset's address: neither its data nor the rest of the first file
    // went there.
    EXPECT_FALSE(bench->board().memory().isWritten(0x70000));
}

// Messages are taken at one per pause: one after the erase wait and one after each packet. The
// answers are used in the order of the questions, so the first Escape is declined and the second
// confirmed.
TEST_F(UpdateTest, EscapeAbortsBetweenPackets) {
    openWindow();
    host.queueMessage(PendingMessage::Other);     // taken after the erase wait
    host.queueMessage(PendingMessage::EscapeKey); // after the first packet ...
    host.answerNext(MessageResult::Cancel);       // ... not confirmed
    host.queueMessage(PendingMessage::EscapeKey); // after the second packet
    host.answerNext(MessageResult::Ok);
    host.setControlText(IdDestinationField, "0x8000");
    std::string result = upload("long.bin", plainData(0x1000));
    // Two identical questions: declining the first must not keep the second Escape from asking
    // again.
    EXPECT_EQ(boxTexts(), std::vector<std::string>(2, "Abort update process ?"));
    // Two packets of 0x80 words went out before the abort, and the 0x1000 bytes make 0x800 words
    // in all.
    EXPECT_THAT(result, MatchesFully("Update aborted by user: 0x100 of 0x800 words written\n"
                                     "Elapsed time " +
                                     elapsed + " \\(erased " + elapsed + "\\)"));
    EXPECT_EQ(record().packets.size(), 2u);
    EXPECT_EQ(lastUpdate().outcome, Outcome::Aborted);
    // An abort by the user is an outcome of its own and no failure of a step.
    EXPECT_EQ(lastUpdate().failure, std::nullopt);
    EXPECT_EQ(lastUpdate().wordsWritten, 0x100u);
    EXPECT_EQ(lastUpdate().words, 0x800u);
}

// A file without words has nothing to erase for, so the update stops before the first command. The
// message goes to the status box below the file's name.
TEST_F(UpdateTest, EmptyFileSendsNothing) {
    openWindow();
    host.setControlText(IdDestinationField, "0x8000");
    EXPECT_EQ(upload("empty.bin", {}), "empty.bin\nThe file is empty: nothing was sent.");
    EXPECT_TRUE(record().erasures.empty());
    EXPECT_TRUE(record().packets.empty());
    EXPECT_EQ(lastUpdate().outcome, Outcome::Refused) << "refused as the checks refuse";
}

TEST_F(UpdateTest, FileBeyondTheAddressSpaceSendsNothing) {
#ifdef __EMSCRIPTEN__
    // Skipping ends the test here, so in that build the code below is compiled but does not run.
    GTEST_SKIP() << "the browser's files live in memory, none past 4 GiB";
#endif
    // Into RAM: the file checks refuse a file that does not fit the flash before this.
    sim::BoardConfig ram;
    ram.code = 0x01;
    startBoard(ram);
    openWindow();
    host.setControlText(IdDestinationField, "0x8000");
    std::string path = folder.write("huge.bin", {});
    // 8 GiB are 2^32 words, more than 32-bit addresses can reach from 0x8000. The refusal has to
    // come before anything is sent.
    std::filesystem::resize_file(path, 2 * 0x100000000ull); // sparse: takes no room
    host.drop({path});
    host.click(IdUpdateButton);
    EXPECT_EQ(host.controlText(IdStatusBox), "huge.bin\nThe file is too large: nothing was sent.");
    EXPECT_TRUE(record().erasures.empty());
    // Unlike the empty file, this one counts as a failed transfer with the file as its step.
    EXPECT_EQ(lastUpdate().outcome, Outcome::TransferFailed);
    EXPECT_EQ(lastUpdate().failure, TransferFailure{TransferStep::File});
}

// The loader has no name for model 99, so the memory type is left to the user. If RAM is chosen
// although the board reports flash, a question follows, and No keeps RAM.
TEST_F(UpdateTest, FlashQuestionForAnUnnamedBoard) {
    sim::BoardConfig config;
    config.model = 99;
    startBoard(config);
    LoaderDialog& loader = openWindow();
    EXPECT_THAT(loader.session().boardInfoText, HasSubstr("General board."));
    EXPECT_TRUE(host.isControlEnabled(IdMemoryTypeCombo));
    // Index 0 is RAM, the type that makes the question come up.
    host.choose(IdMemoryTypeCombo, 0);
    host.answerNext(MessageResult::No);
    // An odd address no flash sector starts at. It passes because the type is RAM when the text is
    // checked.
    host.setControlText(IdDestinationField, "0x8001");
    EXPECT_THAT(upload("ram.bin", plainData(0x40)),
                MatchesFully("0x20 words written into memory " + elapsed));
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "This product was registered with flash memory.\nSwitch to flash memory ?"});
    // No erasure shows that the answer was respected and the board was treated as RAM.
    EXPECT_TRUE(record().erasures.empty());
    EXPECT_TRUE(host.isControlEnabled(IdMemoryTypeCombo));
}

// RAM passes the file checks whatever the size; a board that then switches to the flash gets
// nothing that runs past its end.
TEST_F(UpdateTest, FlashChosenByTheBoardRefusesAFileThatDoesNotFit) {
    sim::BoardConfig config;
    config.model = 99;
    startBoard(config);
    openWindow();
    host.choose(IdMemoryTypeCombo, 0);
    // The switch to flash comes after the file checks have passed the file as one for RAM, so the
    // size has to be checked again at this point.
    host.answerNext(MessageResult::Yes);
    host.setControlText(IdDestinationField, "0x1ff000");
    // 0x2002 bytes are 0x1001 words, one more than the flash has from 0x1ff000 to its end at
    // 0x200000.
    EXPECT_EQ(upload("big.bin", plainData(0x2002)),
              "big.bin\nThe file does not fit into the flash memory: nothing was sent.");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "This product was registered with flash memory.\nSwitch to flash "
                              "memory ?",
                              "The file does not fit into the flash memory:\n0x1001 words from "
                              "0x1ff000 would run past its end at 0x200000.\nOPERATION NOT "
                              "ALLOWED !"}));
    EXPECT_TRUE(record().erasures.empty());
    EXPECT_TRUE(record().packets.empty());
    // Counts as refused, the same as when the file checks catch it, and not as a failed transfer.
    EXPECT_EQ(lastUpdate().outcome, Outcome::Refused);
}

TEST_F(UpdateTest, ControlsWhileTheTransferRuns) {
    openWindow();
    std::map<int, std::pair<bool, bool>> during; // id -> enabled, shown
    // The message runs in the middle of the update, so the states are noted down there and
    // compared after the upload has returned.
    host.queueMessage(PendingMessage::Other, [&] {
        for (int id :
             {IdDestinationLabel, IdDestinationField, IdUpdateButton, IdOk, IdBrowseButton,
              IdFileNameLine, IdMemoryTypeCombo, IdMidiRadio, IdSerialRadio, IdMidiOutCombo,
              IdMidiInCombo, IdSerialCombo, IdRefreshButton, IdProgressBar}) {
            during[id] = {host.isControlEnabled(id), host.isControlShown(id)};
        }
    });
    host.setControlText(IdDestinationField, "0x8000");
    upload("d.bin", plainData(0x100));
    for (int id : {IdDestinationLabel, IdDestinationField, IdUpdateButton, IdOk, IdMemoryTypeCombo,
                   IdMidiRadio, IdSerialRadio, IdMidiOutCombo, IdMidiInCombo, IdSerialCombo,
                   IdRefreshButton}) {
        // Nothing that could start a second update or change the link in use may be available
        // while the transfer runs.
        EXPECT_FALSE(during[id].first) << id << " is disabled";
    }
    // The Browse button and the file name are hidden while the progress bar shows, not just
    // disabled.
    EXPECT_FALSE(during[IdBrowseButton].second);
    EXPECT_FALSE(during[IdFileNameLine].second);
    EXPECT_TRUE(during[IdProgressBar].second);
    // Afterwards each interface control is as it was before.
    EXPECT_TRUE(host.isControlEnabled(IdMidiRadio));
    EXPECT_TRUE(host.isControlEnabled(IdSerialRadio));
    // The controls go back to their earlier state and not simply to enabled: the serial list was
    // disabled before, because the link uses MIDI.
    EXPECT_FALSE(host.isControlEnabled(IdSerialCombo)) << "not in use with MIDI";
    EXPECT_FALSE(host.isControlEnabled(IdMemoryTypeCombo)) << "fixed by the named board";
}

// The board stays silent after the erase command, so the update goes through its waits. Their
// lengths are measured in virtual time through the messages taken between them.
TEST_F(UpdateTest, EraseWaitGrowsWithTheSectorsTouched) {
    struct Case {
        const char* destination;
        std::size_t bytes;
        std::vector<std::uint64_t> waits; // ms, from the second one on
    };
    // 0x3000 words from 0x5000 end at 0x8000, and the first wait is followed by one of 1000 ms and
    // one of 10000 ms. The second case covers 20 times 0x8000 words and checks 18 waits of 1000 ms
    // after the first.
    const Case cases[] = {
        {"0x5000", 2 * 0x3000, {1000, 10000}},
        {"0x8000", 2 * 20 * 0x8000, std::vector<std::uint64_t>(18, 1000)},
    };
    for (const Case& c : cases) {
        startBoard({}, {.eraseReply = sim::Reply::silence()});
        host = ScriptedHost();
        window.reset();
        openWindow();
        // PollAbort runs after every wait: each message taken marks the end of one.
        std::vector<std::uint64_t> ends;
        // One message more than there are waits to check: the first marks the end of the first
        // wait, from which the next one is measured.
        for (std::size_t i = 0; i <= c.waits.size(); ++i) {
            host.queueMessage(PendingMessage::Other,
                              [&] { ends.push_back(clock.nowMicros() / 1000); });
        }
        host.setControlText(IdDestinationField, c.destination);
        upload("erase.bin", plainData(c.bytes));
        // A shorter list would make the index i + 1 below run past its end, so the test stops
        // here.
        ASSERT_EQ(ends.size(), c.waits.size() + 1) << c.destination;
        for (std::size_t i = 0; i < c.waits.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(ends[i + 1] - ends[i]), static_cast<double>(c.waits[i]),
                        2.0)
                << c.destination << " wait " << i + 2;
        }
        // The erase command goes out once; the further waits must not send it again.
        EXPECT_EQ(record().erasures.size(), 1u);
    }
}

// The limits are inclusive: 0x20000 words still have 2000 ms and one word more has 4000 ms, which
// holds up to 0x50000 words. From 0x50001 on it is 20000 ms.
TEST_F(UpdateTest, PacketAnswerWaitGrowsWithTheFileSize) {
    struct Case {
        std::uint32_t words;
        std::uint64_t wait; // ms
    };
    for (Case c :
         {Case{0x20000, 2000}, Case{0x20001, 4000}, Case{0x50000, 4000}, Case{0x50001, 20000}}) {
        // The first packet stays unanswered, so the update ends after exactly one such wait, which
        // makes its length measurable.
        startBoard({}, {.packetFaults = {{1, sim::Reply::silence()}}});
        host = ScriptedHost();
        window.reset();
        openWindow();
        std::uint64_t erased = 0;
        // Taken when the erase wait is over, so the time the erasure needs does not enter the
        // measurement.
        host.queueMessage(PendingMessage::Other, [&] { erased = clock.nowMicros() / 1000; });
        host.setControlText(IdDestinationField, "0x8000");
        std::string result = upload("big.bin", plainData(2 * std::size_t{c.words}));
        EXPECT_THAT(result, HasSubstr("! Timeout encountered !")) << c.words;
        // The erase answer, 200 ms before the first packet, then the packet's wait.
        EXPECT_NEAR(static_cast<double>(clock.nowMicros() / 1000 - erased),
                    static_cast<double>(200 + c.wait), 5.0)
            << c.words;
    }
}

} // namespace
} // namespace boardload::testing
