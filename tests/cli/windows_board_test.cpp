// tonquill.exe's board commands under Wine: the in-process board (--sim), and `ports` on a
// machine without MIDI devices (Wine's multimedia MIDI has none here).

#include "testing/upload_files.h"
#include "tests/cli/tonquill_run.h"

#include <gtest/gtest.h>

namespace tonquill::test {
namespace {

TEST(WindowsBoard, PresetGoesToTheSimulatedBoard) {
    const boardload::testing::TempFolder folder;
    // The temporary folder's path is a Windows one, its separators backslashes.
    const std::string preset = folder.write("demo.TQP", boardload::testing::presetFile());
    const RunResult run = runTonquillProcess({"upload", preset, "--sim"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("downloading into memory ...  (0x0007003A)   \n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("0x3A words written into memory in "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "tonquill: simulated board: 1 packet accepted, 128 words held.\n");
}

TEST(WindowsBoard, IdentifyAndRebootOnTheSimulatedBoard) {
    RunResult run = runTonquillProcess({"identify", "--sim"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)\n");

    run = runTonquillProcess({"reboot", "--sim"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Reboot request sent.\n"), std::string::npos) << run.out;
}

TEST(WindowsBoard, PortsWithoutAnyDeviceSaySoAndNothingElse) {
    const RunResult run = runTonquillProcess({"ports"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("MIDI outputs:\n     No MIDI OUT device installed on the system. "
                           "Please check your configuration.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("MIDI inputs:\n     No MIDI IN device available !\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Serial ports:\n"), std::string::npos) << run.out;
    // No complaint of a MIDI library about the missing devices.
    EXPECT_EQ(run.err, "");
}

// Wine gives Windows the host's serial ports (a real UART as COM1): the serial list is the
// host's.
TEST(WindowsBoard, PortsAsJsonWithoutAnyMidiDevice) {
    const RunResult run = runTonquillProcess({"ports", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("{\"midiOutputs\": [], \"midiInputs\": [], \"serialPorts\": [", 0), 0u)
        << run.out;
    EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace tonquill::test
