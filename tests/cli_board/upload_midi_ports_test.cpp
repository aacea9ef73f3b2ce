// The board commands on real MIDI ports: `tonquill sim --midi` on the system's MIDI (the test JACK
// server on the host, the kernel's ALSA sequencer in the test VM, with "Midi Through" and four
// virtual raw MIDI devices listed before the board), found by `tonquill ports` and the window's
// automatic choice, or named with --midi-out and --midi-in.

#include "platform/midi_rtmidi.h"
#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace {

using boardload::testing::TempFolder;
using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

// `tonquill ports --json` with the simulated board on the system's MIDI: one line whose
// automatic choice is the MIDI pair at the indices where the lists name the board's ports. The
// chosen output's index, -1 when the line is not so.
int boardsOutputInPortsJson() {
    const Finished run = tonquill::testing::run(tonquill({"ports", "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    std::smatch chosen;
    // The two captured groups are the chosen output and input indices. The pattern ends in the
    // closing braces, a newline and the end of the text, so the automatic choice has to be the
    // last thing printed.
    const std::regex automatic(
        R"re("automatic": \{"link": "midi", "midiOutput": (\d+), "midiInput": (\d+), )re"
        R"re("serialPort": null, )re"
        R"re("board": "Tonquill Q6S Firmware version= 1.05 \(0x312E3035\)"\}\}\n$)re");
    const std::size_t inputs = run.out.find("\"midiInputs\": [");
    const std::size_t serial = run.out.find("\"serialPorts\": [");
    // rfind with position 0 is a prefix test. A missing input list gives npos, the largest size_t,
    // so it fails the order test too. ADD_FAILURE does not leave the function, hence the return
    // before the captures are read.
    if (!std::regex_search(run.out, chosen, automatic) ||
        run.out.rfind("{\"midiOutputs\": [", 0) != 0 || inputs > serial) {
        ADD_FAILURE() << run.out;
        return -1;
    }
    const auto boardsEntry = [](const std::ssub_match& index) {
        // The comma after the index keeps 1 from matching entry 16, and [^"]* keeps the match
        // inside one name while allowing text that the MIDI system puts around the port's own
        // name.
        return std::regex("\\{\"index\": " + index.str() +
                          ", \"name\": \"[^\"]*Tonquill Sim USB[^\"]*\"\\}");
    };
    // An index counts within its own list, so the same number can stand in both. Each search is
    // therefore cut to its own part of the line: outputs before inputs, inputs before serial
    // ports.
    EXPECT_TRUE(std::regex_search(run.out.substr(0, inputs), boardsEntry(chosen[1]))) << run.out;
    EXPECT_TRUE(std::regex_search(run.out.substr(inputs, serial - inputs), boardsEntry(chosen[2])))
        << run.out;
    return std::stoi(chosen[1].str());
}

// Each test gets a fresh simulator process, started while the fixture is constructed. SetUp then
// holds the test back until the ports are announced, and a failed assertion there skips the test
// body.
class MidiPortsUpload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(sim.waitForLine("MIDI ports: ", std::chrono::seconds(20)), "")
            << sim.finish(std::chrono::seconds(1)).err;
    }

    // What the board logged, once it has been stopped.
    std::string boardLog() {
        // This ends the simulator, so a test calls it after its last command to the board.
        sim.signal(SIGINT);
        return sim.finish(std::chrono::seconds(20)).out;
    }

    // Members are initialised in the order declared: the folder has to exist before the preset is
    // written into it.
    TempFolder folder;
    std::string preset = folder.write("demo.TQP", boardload::testing::presetFile());
    // --midi without a name takes the default one, "Tonquill Sim USB".
    Process sim{tonquill({"sim", "--midi"})};
};

TEST_F(MidiPortsUpload, PortsMarksTheSimulatedBoardsPair) {
    const Finished run = tonquill::testing::run(tonquill({"ports"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::size_t inputs = run.out.find("MIDI inputs:\n");
    ASSERT_NE(inputs, std::string::npos) << run.out;
    // This finds the first mark in the whole text. With no mark at all it is npos, which is not
    // below the inputs heading, so the next check fails as well.
    const std::size_t markedOutput = run.out.find("  * ");
    EXPECT_LT(markedOutput, inputs) << run.out;
    EXPECT_NE(run.out.find("Tonquill Sim USB", markedOutput), std::string::npos) << run.out;
    // Starting at the inputs heading keeps the output's mark from passing for the input's.
    EXPECT_NE(run.out.find("  * ", inputs), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("On the marked devices: Tonquill Q6S Firmware version= 1.05"),
              std::string::npos)
        << run.out;
}

TEST_F(MidiPortsUpload, PortsJsonNamesTheChosenPairByIndexInItsLists) {
    // Any index will do here, as the board's place depends on the other devices listed; -1 is the
    // helper's sign of failure.
    EXPECT_GE(boardsOutputInPortsJson(), 0);
}

TEST_F(MidiPortsUpload, AutomaticChoiceFindsTheBoardAndWritesThePreset) {
    const Finished run = tonquill::testing::run(tonquill({"upload", preset}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("0x3A words written into memory in "), std::string::npos) << run.out;
}

TEST_F(MidiPortsUpload, NamedDevicesByTextAndJson) {
    // The case differs from the port's "Tonquill Sim USB" in both names, so this also holds the
    // name match to ignoring case.
    const Finished run =
        tonquill::testing::run(tonquill({"upload", preset, "--midi-out", "tonquill sim usb",
                                         "--midi-in", "TONQUILL SIM USB", "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // 58 is the 0x3A that the text output gives for the same preset.
    EXPECT_NE(run.out.find("\"wordsWritten\": 58, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"exitCode\": 0}"), std::string::npos) << run.out;
}

TEST_F(MidiPortsUpload, BankIsSelectedOnEveryChannelAfterItsUploadAndRebootReachesTheBoard) {
    Finished run = tonquill::testing::run(tonquill(
        {"upload", folder.write("b.TQB", boardload::testing::bankSelectingBank9Program3())}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

    run = tonquill::testing::run(tonquill({"reboot"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Reboot request sent.\n"), std::string::npos) << run.out;

    // The log is read after both commands, because reading it stops the board. Channels 1 and 16,
    // the ends of the range, stand for all sixteen.
    const std::string log = boardLog();
    EXPECT_NE(log.find("channel 1: bank 9, program 3"), std::string::npos) << log;
    EXPECT_NE(log.find("channel 16: bank 9, program 3"), std::string::npos) << log;
    EXPECT_NE(log.find("reboot request"), std::string::npos) << log;
}

TEST_F(MidiPortsUpload, ANameThatFitsNoDeviceCannotBeOpened) {
    const Finished run = tonquill::testing::run(
        tonquill({"identify", "--midi-out", "no such device", "--midi-in", "0"}));
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("No MIDI output has \"no such device\" in its name."), std::string::npos)
        << run.err;
}

// Opening a virtual input takes a sink. The filler ports exist just to take up places in the list,
// so whatever reaches them is dropped.
class Deaf final : public boardload::MidiInputSink {
public:
    void onShortMessage(std::uint32_t) override {}
    void onLongMessage(const std::uint8_t*, std::size_t) override {}
};

// With sixteen other outputs in front of the board's, the automatic choice must still reach the
// board's own, not output 16 - 16.
TEST(ManyOutputs, AnAutomaticChoiceBeyondOutputFifteenReachesTheBoard) {
    // The system and the sink are declared before the ports that use them, so they are destroyed
    // after them.
    platform::RtMidiSystem others("Filler");
    Deaf deaf;
    std::vector<std::unique_ptr<boardload::MidiInputPort>> fillers;
    for (int i = 0; i < 16; ++i) {
        // An input opened here is a destination for other programs, so tonquill lists it among its
        // outputs. The vector keeps the ports open until the test ends.
        fillers.push_back(others.openVirtualInput("Filler " + std::to_string(i), "in", deaf));
        ASSERT_NE(fillers.back(), nullptr);
    }
    // The board starts once the fillers are open, to be listed behind them. They take at least
    // indices 0 to 15, so the board's must be 16 or more.
    Process sim(tonquill({"sim", "--midi", "Tonquill Sim USB"}));
    ASSERT_NE(sim.waitForLine("MIDI ports: ", std::chrono::seconds(20)), "");

    Finished run = tonquill::testing::run(tonquill({"ports"}));
    const std::size_t marked = run.out.find("  * ");
    ASSERT_NE(marked, std::string::npos) << run.out;
    // The mark "  * " is four characters long and the index follows it. stoi skips leading blanks
    // and stops at the first character that is no digit.
    EXPECT_GE(std::stoi(run.out.substr(marked + 4, 3)), 16) << run.out;
    EXPECT_GE(boardsOutputInPortsJson(), 16);

    run = tonquill::testing::run(tonquill({"identify", "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\"description\": \"Tonquill Q6S"), std::string::npos) << run.out;
}

// Ctrl-C while the board restarts ends tonquill from inside the window's wait: its MIDI clients
// still leave the system cleanly, and the next command finds the board.
TEST(RestartWait, CtrlCDuringTheWaitLeavesTheMidiSystemUsable) {
    Process sim(
        tonquill({"sim", "--midi", "--device", "25", "--model", "35", "--restart-ms", "1000"}));
    ASSERT_NE(sim.waitForLine("MIDI ports: ", std::chrono::seconds(20)), "");
    TempFolder folder;
    const std::string firmware = folder.write("fw.bin", boardload::testing::firmwareImage("V2.01"));
    // With --yes the firmware question is answered; without a terminal it would be declined and no
    // restart would follow.
    Process upload(tonquill({"upload", firmware, "--yes"}));
    // The signal has to wait for this line: a Ctrl-C during the transfer aborts the upload, which
    // also exits with 6 but by another path.
    ASSERT_NE(
        upload.waitForLine("Waiting some seconds for firmware starting", std::chrono::seconds(30)),
        "");
    upload.signal(SIGINT);
    Finished run = upload.finish();
    EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
    const std::string stopped = "tonquill: Stopped by Ctrl-C while the board restarts: which "
                                "firmware it runs now was not checked.\n";
    // Compares the end of the error text, so earlier messages may stand before it. The min keeps
    // the start in range: for 10 characters of errors it is 10 - 10 = 0, and the comparison fails
    // without substr throwing.
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), stopped.size())), stopped)
        << run.err;

    // The board finishes its restart without the loader. Identifying it before this line could
    // meet a board that is still silent.
    ASSERT_NE(sim.waitForLine("running, firmware version 2.01", std::chrono::seconds(20)), "");
    run = tonquill::testing::run(tonquill({"identify"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Firmware version= 2.01"), std::string::npos) << run.out;
}

} // namespace

namespace {

// --wait: the board commands look again while no board answers, as for a board just plugged in,
// and for the devices LINK names while they are not there.
TEST(WaitForABoard, ABoardThatComesUpDuringTheWaitIsFound) {
    struct Case {
        const char* name;
        std::vector<std::string> identify;
        std::vector<std::string> sim;
    };
    const Case cases[] = {
        {"the automatic choice", {"identify", "--wait", "30"}, {"sim", "--midi"}},
        {"named devices",
         {"identify", "--midi-out", "Late Board", "--midi-in", "Late Board", "--wait", "30"},
         {"sim", "--midi", "Late Board"}},
    };
    for (const Case& c : cases) {
        // The command starts before its board, and the pause leaves it time to look and find
        // nothing. A board already there would pass without any waiting.
        Process identify(tonquill(c.identify));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Process sim(tonquill(c.sim));
        ASSERT_NE(sim.waitForLine("MIDI ports: ", std::chrono::seconds(20)), "") << c.name;
        // 60 seconds is longer than the command's own 30, so a command that gives up still ends by
        // itself and shows its exit code.
        const Finished run = identify.finish(std::chrono::seconds(60));
        EXPECT_EQ(run.exitCode, 0) << c.name << run.out << run.err;
        EXPECT_NE(run.out.find("Firmware version= 1.05"), std::string::npos) << c.name << run.out;
        // The next case has to begin without a board again.
        sim.signal(SIGINT);
        sim.finish(std::chrono::seconds(20));
    }
}

TEST(WaitForABoard, NamedDevicesThatNeverAppearEndTheCommandAsWithoutWaitOnceTheTimeIsUp) {
    const std::vector<std::string> named = {"identify", "--midi-out", "Absent", "--midi-in",
                                            "Absent"};
    std::vector<std::string> waiting = named;
    // Both runs share every argument but --wait, so their results can be compared directly.
    waiting.insert(waiting.end(), {"--wait", "1.5"});
    const Finished once = tonquill::testing::run(tonquill(named));
    const auto before = std::chrono::steady_clock::now();
    const Finished waited = tonquill::testing::run(tonquill(waiting));
    // A lower bound alone: the command must not give up early. steady_clock is not moved by
    // changes to the system's time.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_EQ(once.exitCode, 2) << once.err;
    EXPECT_EQ(waited.exitCode, 2) << waited.err;
    // The whole error text is compared, so a message repeated at each new look would fail here.
    EXPECT_EQ(waited.err, "tonquill: No MIDI output has \"Absent\" in its name.\n");
    EXPECT_EQ(waited.err, once.err);
}

TEST(WaitForABoard, WithoutABoardTheCommandEndsAsWithoutWaitOnceTheTimeIsUp) {
    const Finished once = tonquill::testing::run(tonquill({"identify"}));
    const auto before = std::chrono::steady_clock::now();
    const Finished waited = tonquill::testing::run(tonquill({"identify", "--wait", "1.5"}));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    // The code itself is left open: it must be an error, and the same one with and without --wait.
    EXPECT_NE(once.exitCode, 0);
    EXPECT_EQ(waited.exitCode, once.exitCode) << waited.err;
}

} // namespace
