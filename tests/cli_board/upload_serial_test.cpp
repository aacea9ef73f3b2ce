// The board commands over a serial line: `tonquill sim --serial` on a pseudo-terminal, the
// loader on its slave side through --serial PATH, with the speed change to 115200 baud.

#include "boardload/text_format.h"
#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

using boardload::testing::TempFolder;
using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

// The simulated board on a pseudo-terminal, as its own process.
class SerialBoard {
public:
    explicit SerialBoard(std::vector<std::string> options) : sim(arguments(std::move(options))) {
        const std::string line = sim.waitForLine("serial port: ", std::chrono::seconds(10));
        if (!line.empty()) {
            path = line.substr(line.find(':') + 2);
        }
    }
    std::string path;
    Process sim;

private:
    static std::vector<std::string> arguments(std::vector<std::string> options) {
        options.insert(options.begin(), {"sim", "--serial"});
        return tonquill(options);
    }
};

class SerialUpload : public ::testing::Test {
protected:
    TempFolder folder;
    std::string preset = folder.write("demo.TQP", boardload::testing::presetFile());
};

TEST_F(SerialUpload, SwapsToTheFastSpeedAndWritesThePreset) {
    SerialBoard board({"--baud-swap"});
    ASSERT_NE(board.path, "");
    const Finished run =
        tonquill::testing::run(tonquill({"upload", preset, "--serial", board.path}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Swapping BaudRate to 115200 ...\nRequesting Target IDs\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("0x3A words written into memory in "), std::string::npos) << run.out;
}

TEST_F(SerialUpload, StaysAtTheStandardSpeedWhenTheBoardDoesNotAgree) {
    SerialBoard board({});
    ASSERT_NE(board.path, "");
    const Finished run =
        tonquill::testing::run(tonquill({"upload", preset, "--serial", board.path}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Swapping BaudRate"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0x3A words written into memory in "), std::string::npos) << run.out;
}

TEST_F(SerialUpload, ABoardThatNacksEveryPacketFailsTheTransferWithFive) {
    SerialBoard board({"--nack-every"});
    ASSERT_NE(board.path, "");
    const Finished run =
        tonquill::testing::run(tonquill({"upload", preset, "--serial", board.path}));
    EXPECT_EQ(run.exitCode, 5) << run.out << run.err;
    EXPECT_NE(run.out.find("}\n! Error encountered during process ! (@ [0x70000 - 0x70039[ )\n"
                           "NACK received 21 consecutively !\n"),
              std::string::npos)
        << run.out;
}

TEST_F(SerialUpload, FirmwareUpdateWithYesReportsTheNewVersionAfterTheRestart) {
    // Device 25 takes firmware, written at 0x4000000 for destination 0.
    SerialBoard board(
        {"--device", "25", "--model", "35", "--version", "1.05", "--restart-ms", "1000"});
    ASSERT_NE(board.path, "");
    const std::string firmware = folder.write("fw.bin", boardload::testing::firmwareImage("V2.01"));
    const Finished run =
        tonquill::testing::run(tonquill({"upload", firmware, "--serial", board.path, "--yes"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Warning: You are going to update Firmware of your product !\n\tAre "
                           "you sure ?\n  -> OK (--yes)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("Waiting some seconds for firmware starting\n"), std::string::npos);
    EXPECT_NE(run.err.find("Firmware updating process: Firmware upgrade successful (1.05 -> "
                           "2.01)\n"),
              std::string::npos)
        << run.err;
}

// Ctrl-C while a board restarts on its new firmware: the window's wait takes no messages, so the
// console ends the program itself, without the look for the restarted board.
class RestartInterrupt : public SerialUpload {
protected:
    // Device 25 takes firmware; it restarts for longer than the test needs.
    SerialBoard board(std::vector<std::string> faults) {
        faults.insert(faults.end(), {"--device", "25", "--model", "35", "--restart-ms", "1000"});
        return SerialBoard(std::move(faults));
    }
    const std::string stopped = "tonquill: Stopped by Ctrl-C while the board restarts: which "
                                "firmware it runs now was not checked.";
};

TEST_F(RestartInterrupt, DuringTheWaitEndsWithSix) {
    SerialBoard sim = board({});
    ASSERT_NE(sim.path, "");
    const std::string firmware = folder.write("fw.bin", boardload::testing::firmwareImage("V2.01"));
    tonquill::testing::ProcessOptions terminal;
    terminal.terminalErrors = true;
    Process upload(tonquill({"upload", firmware, "--serial", sim.path, "--yes"}), terminal);
    ASSERT_NE(
        upload.waitForLine("Waiting some seconds for firmware starting", std::chrono::seconds(30)),
        "");
    upload.signal(SIGINT);
    const Finished run = upload.finish();
    EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
    EXPECT_NE(run.out.find("0x200 words written into memory in "), std::string::npos) << run.out;
    // The wait's live line is taken off the terminal first.
    EXPECT_NE(run.err.find("\r\033[K" + stopped), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Firmware updating process"), std::string::npos) << run.err;
}

// The board never answers the only packet: a Ctrl-C in the wait for its answer ends that wait at
// once and aborts the transfer, long before the wait's deadline. The restart wait that follows
// a firmware transfer, failed or aborted, is a wait of its own.
TEST_F(RestartInterrupt, InTheWaitForAnAnswerAbortsTheTransferAtOnce) {
    SerialBoard sim = board({"--silent-packet", "1"});
    ASSERT_NE(sim.path, "");
    const std::string firmware =
        folder.write("fw.bin", boardload::testing::firmwareImage("V2.01", 0x100));
    Process upload(tonquill({"upload", firmware, "--serial", sim.path, "--yes"}));
    ASSERT_NE(sim.sim.waitForLine("packet 1 at ", std::chrono::seconds(30)), "");
    upload.signal(SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_NE(upload.waitForLine("Update aborted by user: 0x0 of 0x80 words written",
                                 std::chrono::seconds(5)),
              "");
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
    ASSERT_NE(
        upload.waitForLine("Waiting some seconds for firmware starting", std::chrono::seconds(5)),
        "");
    upload.signal(SIGINT);
    const Finished run = upload.finish();
    EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
    EXPECT_NE(run.err.find("Abort update process ?\n  -> OK (Ctrl-C)\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(stopped + "\n"), std::string::npos) << run.err;
}

// The summary of a transfer aborted by Ctrl-C in a wait: its result is the status box's text,
// whole.
TEST_F(SerialUpload, CtrlCInAWaitEndsAsAbortedInTheSummary) {
    const struct {
        std::vector<std::string> fault;
        const char* boardLine; // the board's log line of the message whose answer is waited for
        const char* result;
    } cases[] = {
        {{"--silent-packet", "1"},
         "packet 1 at ",
         "\"result\": \"Update aborted by user: 0x0 of 0x3A words written\\n"},
        {{"--slow-erase", "20000"},
         "erase ",
         "\"result\": \"demo.TQP\\nUpdate aborted by user while erasing: nothing written\", "},
    };
    for (const auto& c : cases) {
        SerialBoard board(c.fault);
        ASSERT_NE(board.path, "");
        Process upload(tonquill({"upload", preset, "--serial", board.path, "--json"}));
        ASSERT_NE(board.sim.waitForLine(c.boardLine, std::chrono::seconds(30)), "");
        upload.signal(SIGINT);
        const Finished run = upload.finish();
        EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
        EXPECT_NE(run.out.find(c.result), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"outcome\": \"aborted\", \"exitCode\": 6}\n"), std::string::npos)
            << run.out;
    }
}

// A Ctrl-C during a long erasure ends the wait for its answer at once, not at the next sector.
TEST_F(SerialUpload, CtrlCDuringTheErasureAbortsAtOnce) {
    SerialBoard board({"--slow-erase", "20000"});
    ASSERT_NE(board.path, "");
    Process upload(tonquill({"upload", preset, "--serial", board.path}));
    ASSERT_NE(upload.waitForLine("Wait Flash(s) to be erased", std::chrono::seconds(30)), "");
    upload.signal(SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    const Finished run = upload.finish();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
    EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
    // The status box's text whole: the file's name and what became of it.
    EXPECT_NE(run.out.find("\ndemo.TQP\nUpdate aborted by user while erasing: nothing written\n"),
              std::string::npos)
        << run.out;
}

TEST_F(SerialUpload, MemoryTypeOfABoardThatLeavesTheChoiceOpen) {
    // A model outside the board table: the window leaves the memory type to the user.
    SerialBoard board({"--model", "99"});
    ASSERT_NE(board.path, "");
    const Finished run = tonquill::testing::run(
        tonquill({"upload", preset, "--serial", board.path, "--memory", "ram"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The board says it has flash; without a terminal the question to switch gets its No.
    EXPECT_NE(run.err.find("This product was registered with flash memory.\nSwitch to flash "
                           "memory ?\n  -> No (no terminal to ask on; --yes answers Yes)\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Wait Flash(s) to be erased"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0x3A words written into memory in "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("(erased"), std::string::npos) << run.out;
}

// A serial link leaves the MIDI system alone: on a machine without one, nothing of a failed
// attempt to reach it comes out.
TEST_F(SerialUpload, LeavesTheMidiSystemAlone) {
    SerialBoard board({});
    ASSERT_NE(board.path, "");
    tonquill::testing::ProcessOptions options;
    options.environment = {"JACK_DEFAULT_SERVER=tonquill-no-server-here", "JACK_NO_START_SERVER=1"};
    const Finished run =
        tonquill::testing::run(tonquill({"upload", preset, "--serial", board.path}), options);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("JACK"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("jack"), std::string::npos) << run.err;
}

TEST_F(SerialUpload, NoBoardOnTheLineExitsWithThree) {
    SerialBoard board({"--no-identity"});
    ASSERT_NE(board.path, "");
    const Finished run = tonquill::testing::run(tonquill({"identify", "--serial", board.path}));
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_EQ(run.out, "No board detected.\n");
}

// The request goes out all the same: a board that does not identify may still hear it. But the
// exit code and the summary tell it from a request that reached a board.
TEST_F(SerialUpload, RebootWithNoBoardAnsweringIsSentAndExitsWithThree) {
    SerialBoard board({"--no-identity"});
    ASSERT_NE(board.path, "");
    Finished run = tonquill::testing::run(tonquill({"reboot", "--serial", board.path}));
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_EQ(run.out, "No board detected.\nReboot request sent.\n");
    EXPECT_NE(run.err.find("tonquill: No board answered; the reboot request is sent all the same."),
              std::string::npos)
        << run.err;
    EXPECT_NE(board.sim.waitForLine("reboot request", std::chrono::seconds(10)), "");

    run = tonquill::testing::run(tonquill({"reboot", "--serial", board.path, "--json"}));
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("\"description\": \"No board detected.\", \"result\": \"No board "
                           "answered; the reboot request was sent all the same.\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"exitCode\": 3}"), std::string::npos) << run.out;
}

TEST_F(SerialUpload, RebootOfABoardThatAnswersExitsWithZero) {
    SerialBoard board({});
    ASSERT_NE(board.path, "");
    const Finished run =
        tonquill::testing::run(tonquill({"reboot", "--serial", board.path, "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\"result\": \"Reboot request sent.\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"exitCode\": 0}"), std::string::npos) << run.out;
    EXPECT_NE(board.sim.waitForLine("reboot request", std::chrono::seconds(10)), "");
}

TEST(SerialLink, AMissingDeviceCannotBeOpened) {
    const Finished run =
        tonquill::testing::run(tonquill({"identify", "--serial", "/dev/no-such-tty", "--json"}));
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.out.find("\"exitCode\": 2}"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"outcome\": \"link_failed\""), std::string::npos) << run.out;
}

// A path that is there but opens as no serial port (a plain file; a port another link holds) is
// named, with the likely reasons, by every board command.
TEST_F(SerialUpload, APathThatIsNoUsablePortIsNamed) {
    const std::string why = "The serial device " + preset + " cannot be opened";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"identify"}, {"upload", preset}, {"reboot"}}) {
        std::vector<std::string> arguments = command;
        arguments.insert(arguments.end(), {"--serial", preset});
        const Finished run = tonquill::testing::run(tonquill(arguments));
        EXPECT_EQ(run.exitCode, 2) << command[0] << run.out << run.err;
        EXPECT_NE(run.err.find("tonquill: " + why), std::string::npos) << command[0] << run.err;
    }
}

// --wait and a serial device that is not there yet, as a USB adapter's appears when it is
// plugged in: every board command looks for it again until it is there or the time is up.
class SerialDeviceWait : public SerialUpload {
protected:
    std::vector<std::vector<std::string>> commands() const {
        return {{"identify"}, {"upload", preset}, {"reboot"}};
    }
    static std::vector<std::string> with(std::vector<std::string> command,
                                         const std::vector<std::string>& options) {
        command.insert(command.end(), options.begin(), options.end());
        return tonquill(command);
    }
};

TEST_F(SerialDeviceWait, ADeviceThatAppearsDuringTheWaitIsFound) {
    SerialBoard board({});
    ASSERT_NE(board.path, "");
    // A name of the test's own that comes to stand for the board's pseudo-terminal.
    const std::string late = folder.pathOf("ttyLATE");
    for (const std::vector<std::string>& command : commands()) {
        std::filesystem::remove(late);
        Process waiting(with(command, {"--serial", late, "--wait", "20"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        std::filesystem::create_symlink(board.path, late);
        const Finished run = waiting.finish(std::chrono::seconds(60));
        EXPECT_EQ(run.exitCode, 0) << command[0] << run.out << run.err;
    }
}

TEST_F(SerialDeviceWait, ADeviceThatNeverAppearsEndsTheCommandAsWithoutWaitOnceTheTimeIsUp) {
    const std::string absent = folder.pathOf("ttyNEVER");
    for (const std::vector<std::string>& command : commands()) {
        const Finished once = tonquill::testing::run(with(command, {"--serial", absent}));
        const auto before = std::chrono::steady_clock::now();
        const Finished waited =
            tonquill::testing::run(with(command, {"--serial", absent, "--wait", "1.5"}));
        const auto took = std::chrono::steady_clock::now() - before;
        EXPECT_GE(took, std::chrono::milliseconds(1500)) << command[0];
        EXPECT_LT(took, std::chrono::seconds(10)) << command[0];
        EXPECT_EQ(once.exitCode, 2) << command[0] << once.err;
        EXPECT_EQ(waited.exitCode, 2) << command[0] << waited.err;
        EXPECT_EQ(waited.err, "tonquill: There is no serial device " + absent + ".\n");
        EXPECT_EQ(waited.err, once.err);
    }
}

// How a board command ends, by its exit code and the summary's outcome, as the board on the line
// behaves.
struct Ending {
    const char* name;
    std::vector<std::string> board;   // options of `tonquill sim --serial`
    std::vector<std::string> command; // the board command; FILE stands for the file's path
    boardload::testing::Bytes file;
    int exitCode;
    const char* outcome;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class SerialEnding : public SerialUpload, public ::testing::WithParamInterface<Ending> {};

TEST_P(SerialEnding, GivesItsExitCodeAndOutcome) {
    const Ending& ending = GetParam();
    SerialBoard board(ending.board);
    ASSERT_NE(board.path, "");
    const std::string file = folder.write("upload.bin", ending.file);
    std::vector<std::string> arguments;
    for (const std::string& word : ending.command) {
        arguments.push_back(word == "FILE" ? file : word);
    }
    arguments.insert(arguments.end(), {"--serial", board.path, "--json"});
    const Finished run = tonquill::testing::run(tonquill(arguments));
    EXPECT_EQ(run.exitCode, ending.exitCode) << run.out << run.err;
    EXPECT_NE(run.out.find(boardload::format("\"outcome\": \"%s\", \"exitCode\": %d}\n",
                                             ending.outcome, ending.exitCode)),
              std::string::npos)
        << run.out;
}

// Device 25 takes firmware, with the version given.
std::vector<std::string> firmwareBoard(const char* version, const char* restartMillis = "1000") {
    return {"--device", "25", "--model", "35", "--version", version, "--restart-ms", restartMillis};
}

using boardload::testing::firmwareImage;
using boardload::testing::presetFile;

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialEnding,
    ::testing::Values(Ending{"Identified", {}, {"identify"}, {}, 0, "board_found"},
                      Ending{
                          "NothingIdentifies", {"--no-identity"}, {"identify"}, {}, 3, "no_board"},
                      Ending{"RebootSent", {}, {"reboot"}, {}, 0, "reboot_sent"},
                      Ending{"RebootUnanswered", {"--no-identity"}, {"reboot"}, {}, 3, "no_board"},
                      Ending{"Written", {}, {"upload", "FILE"}, presetFile(), 0, "written"},
                      Ending{"UploadWithoutBoard",
                             {"--no-identity"},
                             {"upload", "FILE"},
                             presetFile(),
                             3,
                             "no_board"},
                      Ending{"IdentityUnansweredInTheTransfer",
                             {"--identity-replies", "1"},
                             {"upload", "FILE"},
                             presetFile(),
                             3,
                             "no_board"},
                      Ending{"AddressRefused",
                             {},
                             {"upload", "FILE", "--address", "0x1000"},
                             presetFile(),
                             4,
                             "refused"},
                      Ending{"EmptyFileRefused", {}, {"upload", "FILE"}, {}, 4, "refused"},
                      Ending{"QuestionDeclined",
                             firmwareBoard("1.05"),
                             {"upload", "FILE"},
                             firmwareImage("V2.01"),
                             4,
                             "declined"},
                      Ending{"EraseAborted",
                             {"--abort-erase"},
                             {"upload", "FILE"},
                             presetFile(),
                             5,
                             "transfer_failed"},
                      Ending{"PacketAborted",
                             {"--abort-packet", "1"},
                             {"upload", "FILE"},
                             presetFile(),
                             5,
                             "transfer_failed"},
                      Ending{"PacketUnanswered",
                             {"--silent-packet", "1"},
                             {"upload", "FILE"},
                             presetFile(),
                             5,
                             "transfer_failed"},
                      Ending{"UnknownAnswer",
                             {"--status-packet", "1:08"},
                             {"upload", "FILE"},
                             presetFile(),
                             5,
                             "transfer_failed"},
                      Ending{"FirmwareUpgraded",
                             firmwareBoard("1.05"),
                             {"upload", "FILE", "--yes"},
                             firmwareImage("V2.01"),
                             0,
                             "firmware_upgraded"},
                      Ending{"FirmwareUnchanged",
                             firmwareBoard("1.05"),
                             {"upload", "FILE", "--yes"},
                             firmwareImage("V1.05"),
                             0,
                             "firmware_unchanged"},
                      Ending{"FirmwareDowngraded",
                             firmwareBoard("2.03"),
                             {"upload", "FILE", "--yes"},
                             firmwareImage("V1.05"),
                             0,
                             "firmware_downgraded"},
                      // Still silent when the window looks for it twice after its restart.
                      Ending{"BoardNotFoundAgain",
                             firmwareBoard("1.05", "20000"),
                             {"upload", "FILE", "--yes"},
                             firmwareImage("V2.01"),
                             3,
                             "board_not_found_again"}),
    [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

} // namespace
