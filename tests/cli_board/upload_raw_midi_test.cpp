// The board commands to a board behind a generic USB MIDI interface, as the kernel shows one:
// `tonquill sim --rawmidi hw:0,0` on the cable side of virtual raw MIDI device 0-0, the loader on
// the sequencer's "Virtual Raw MIDI 0-0" client, which ALSA lists after its "Midi Through". No
// name passes the window's preference test, so every command here also shows that the automatic
// choice passes over the through port. Runs in the test VM only.

#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

using boardload::testing::TempFolder;
using ::testing::HasSubstr;
using ::testing::Not;
using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

class RawMidiBoard : public ::testing::Test {
protected:
    // The board on the raw device, with these options, until its device is open.
    bool start(std::vector<std::string> options) {
        options.insert(options.begin(), {"sim", "--rawmidi", "hw:0,0"});
        sim.emplace(tonquill(options));
        return sim->waitForLine("raw MIDI device: ", std::chrono::seconds(20)) != "";
    }
    // What the board logged, once it has been stopped.
    std::string boardLog() {
        sim->signal(SIGINT);
        return sim->finish(std::chrono::seconds(20)).out;
    }

    TempFolder folder;
    std::string preset = folder.write("demo.TQP", boardload::testing::presetFile());
    std::optional<Process> sim;
};

TEST_F(RawMidiBoard, PortsMarksTheInterfaceAfterTheThroughPort) {
    ASSERT_TRUE(start({}));
    const Finished run = tonquill::testing::run(tonquill({"ports"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Midi Through")) << "listed, but not chosen";
    const std::size_t inputs = run.out.find("MIDI inputs:\n");
    const std::size_t markedOutput = run.out.find("  * ");
    const std::size_t markedInput = run.out.find("  * ", inputs);
    ASSERT_LT(markedOutput, inputs) << run.out;
    ASSERT_NE(markedInput, std::string::npos) << run.out;
    EXPECT_THAT(run.out.substr(markedOutput, run.out.find('\n', markedOutput) - markedOutput),
                HasSubstr("Virtual Raw MIDI 0-0"));
    EXPECT_THAT(run.out.substr(markedInput, run.out.find('\n', markedInput) - markedInput),
                HasSubstr("Virtual Raw MIDI 0-0"));
    EXPECT_THAT(run.out, HasSubstr("On the marked devices: Tonquill Q6S Firmware version= 1.05"));
}

TEST_F(RawMidiBoard, IdentifyAndReboot) {
    ASSERT_TRUE(start({}));
    Finished run = tonquill::testing::run(tonquill({"identify", "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"description\": \"Tonquill Q6S"));
    run = tonquill::testing::run(tonquill({"reboot"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("Reboot request sent.\n"));
    EXPECT_THAT(boardLog(), HasSubstr("reboot request"));
}

// One upload on the automatic choice: what the board is told, what is uploaded, and what the
// loader and the board show of it.
struct UploadCase {
    const char* what;
    std::vector<std::string> boardOptions;
    std::vector<std::string> uploadOptions; // after FILE
    enum class File { Preset, Bank, Firmware } file;
    int exitCode;
    const char* out;      // in the status lines
    const char* err;      // in the message boxes, or ""
    const char* boardLog; // in the board's log, or ""
};

void PrintTo(const UploadCase& upload, std::ostream* out) {
    *out << upload.what;
}

class RawMidiUpload : public RawMidiBoard, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(RawMidiUpload, EndsAsTheBoardMakesIt) {
    const UploadCase& upload = GetParam();
    ASSERT_TRUE(start(upload.boardOptions));
    std::string file;
    switch (upload.file) {
    case UploadCase::File::Preset:
        file = preset;
        break;
    case UploadCase::File::Bank:
        file = folder.write("b.TQB", boardload::testing::bankSelectingBank9Program3());
        break;
    case UploadCase::File::Firmware:
        file = folder.write("fw.bin", boardload::testing::firmwareImage("V2.01"));
        break;
    }
    std::vector<std::string> arguments = {"upload", file};
    arguments.insert(arguments.end(), upload.uploadOptions.begin(), upload.uploadOptions.end());
    const Finished run = tonquill::testing::run(tonquill(arguments));
    EXPECT_EQ(run.exitCode, upload.exitCode) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(upload.out)) << run.err;
    EXPECT_THAT(run.err, HasSubstr(upload.err));
    EXPECT_THAT(boardLog(), HasSubstr(upload.boardLog));
}

using File = UploadCase::File;

INSTANTIATE_TEST_SUITE_P(
    Cases, RawMidiUpload,
    ::testing::Values(
        UploadCase{
            "PresetIntoFlash", {}, {}, File::Preset, 0, "Wait Flash(s) to be erased", "", "erase"},
        UploadCase{"PresetIntoRam",
                   {"--model", "99"},
                   {"--memory", "ram"},
                   File::Preset,
                   0,
                   "0x3A words written into memory in ",
                   "Switch to flash memory ?\n  -> No",
                   ""},
        UploadCase{"BankWithItsSelection",
                   {},
                   {},
                   File::Bank,
                   0,
                   "words written into memory in ",
                   "",
                   "channel 16: bank 9, program 3"},
        UploadCase{"FirmwareAndTheRestart",
                   {"--device", "25", "--model", "35", "--restart-ms", "1000"},
                   {"--yes"},
                   File::Firmware,
                   0,
                   "Waiting some seconds for firmware starting\n",
                   "Firmware updating process: Firmware upgrade successful (1.05 -> 2.01)\n",
                   "running, firmware version 2.01"},
        UploadCase{"NackStorm",
                   {"--nack-every"},
                   {},
                   File::Preset,
                   5,
                   "NACK received 21 consecutively !\n",
                   "",
                   ""},
        UploadCase{"Timeout",
                   {"--silent-packet", "1"},
                   {},
                   File::Preset,
                   5,
                   "! Timeout encountered ! (@ [0x70000 - 0x70039[ )",
                   "",
                   ""}),
    [](const ::testing::TestParamInfo<UploadCase>& param) {
        return std::string(param.param.what);
    });

TEST_F(RawMidiBoard, CtrlCDuringTheTransferAbortsWithSix) {
    ASSERT_TRUE(start({}));
    const std::string bank = folder.write("big.TQB", [] {
        boardload::testing::Bytes bytes = boardload::testing::bankFile(0, "0033");
        bytes.resize(0x40000, 0);
        return bytes;
    }());
    Process upload(tonquill({"upload", bank, "--packet-size", "16"}));
    ASSERT_NE(upload.waitForLine("downloading into memory ...  (0x", std::chrono::seconds(30)), "");
    upload.signal(SIGINT);
    const Finished run = upload.finish();
    EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
    EXPECT_THAT(run.err, HasSubstr("Abort update process ?\n  -> OK (Ctrl-C)\n"));
    EXPECT_THAT(run.out, HasSubstr("Update aborted by user: 0x"));
    EXPECT_THAT(run.out, Not(HasSubstr("words written into memory")));
}

} // namespace
