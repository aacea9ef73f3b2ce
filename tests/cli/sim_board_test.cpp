// `tonquill upload --sim --sim-board WORDS`: a firmware image written into a simulated board
// whose firmware can be updated, through the whole write, the board's restart and the look for
// it afterwards, as a script sees it: the exit code, the transfer's line, the window's last box.

#include "testing/upload_files.h"
#include "tests/cli/tonquill_run.h"

#include <gtest/gtest.h>

namespace tonquill::test {
namespace {

struct FirmwareCase {
    const char* name;
    std::string boardWords;
    int exitCode;
    std::string box;       // the restart check's report
    std::string boardLine; // what the board says after its restart; empty when it is not back
};

void PrintTo(const FirmwareCase& c, std::ostream* out) {
    *out << c.name;
}

class SimBoardFirmware : public ::testing::TestWithParam<FirmwareCase> {};

TEST_P(SimBoardFirmware, TheRestartCheckReportsTheBoardsVersions) {
    const FirmwareCase& c = GetParam();
    const boardload::testing::TempFolder folder;
    const std::string image =
        folder.write("FIRMWARE.BIN", boardload::testing::firmwareImage("V1.06"));
    const RunResult run =
        runTonquillProcess({"upload", image, "--sim", "--sim-board", c.boardWords, "--yes"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    EXPECT_NE(run.out.find("0x200 words written into memory in "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Waiting some seconds for firmware starting\n"), std::string::npos);
    EXPECT_NE(run.err.find("\nFirmware updating process: " + c.box + "\n"), std::string::npos)
        << run.err;
    if (!c.boardLine.empty()) {
        const std::string last = "\n" + c.boardLine + "\n";
        EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), last.size())), last)
            << run.out;
    }
    EXPECT_NE(run.err.find("simulated board: 4 packets accepted, 512 words held."),
              std::string::npos)
        << run.err;
}

const std::string NotBack = "No board detected. Press 'Refresh'.\nIf still not found, please "
                            "restart the board: unplug/plug the USB cable.";

INSTANTIATE_TEST_SUITE_P(
    Boards, SimBoardFirmware,
    ::testing::Values(
        FirmwareCase{"Upgrade", "device=24,version=1.05,link=usb", 0,
                     "Firmware upgrade successful (1.05 -> 1.06)",
                     "Firmware version= 1.06 (0x312E3036)"},
        // At the default speed, a MIDI cable's.
        FirmwareCase{"Downgrade", "device=25,model=35,version=2.00", 0,
                     "Firmware downgrade (2.00 -> 1.06)", "Firmware version= 1.06 (0x312E3036)"},
        // Still silent after the window's wait and both of its looks.
        FirmwareCase{"BoardNotBack", "device=24,restart-ms=30000,link=usb", 3, NotBack, ""}),
    [](const ::testing::TestParamInfo<FirmwareCase>& param) { return param.param.name; });

} // namespace
} // namespace tonquill::test
