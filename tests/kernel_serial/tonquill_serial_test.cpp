// `tonquill` on the test VM's USB serial adapters: the port list; identify, upload with the
// speed change and reboot on the board's adapter; the board commands on the adapter with
// nothing behind it.

#include "testing/upload_files.h"
#include "tests/cli_board/process.h"
#include "tests/kernel_serial/board_line.h"

#include <gtest/gtest.h>

namespace {

using kernel_serial::BoardDevice;
using kernel_serial::SilentDevice;
using tonquill::testing::Finished;
using tonquill::testing::tonquill;

const std::string Description = "Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)\n";

class TonquillOnTheAdapters : public kernel_serial::BoardLineTest {
protected:
    boardload::testing::TempFolder folder;
    std::string preset = folder.write("demo.TQP", boardload::testing::presetFile());
};

TEST_F(TonquillOnTheAdapters, PortsListsThemAsTheFirstComPorts) {
    const Finished run = tonquill::testing::run(tonquill({"ports"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Serial ports:\n    COM1   /dev/ttyUSB0\n    COM2   /dev/ttyUSB1\n"),
              std::string::npos)
        << run.out;
}

// The upload leaves the board and the adapter at 115200 baud; the next command's link, at
// 38400, still reaches the board.
TEST_F(TonquillOnTheAdapters, UploadChangesTheSpeedAndTheBoardStillAnswersAfterwards) {
    const std::vector<std::string> identify = tonquill({"identify", "--serial", BoardDevice});
    Finished run = tonquill::testing::run(identify);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Description);

    run = tonquill::testing::run(tonquill({"upload", preset, "--serial", BoardDevice}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Swapping BaudRate to 115200 ...\nRequesting Target IDs\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("0x3A words written into memory in "), std::string::npos) << run.out;

    run = tonquill::testing::run(identify);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Description);
}

TEST_F(TonquillOnTheAdapters, RebootIsSentAndTheBoardComesBack) {
    const Finished run = tonquill::testing::run(tonquill({"reboot", "--serial", BoardDevice}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Description + "Reboot request sent.\n");
    EXPECT_TRUE(boardAnswersWithin(std::chrono::seconds(10)));
}

// Each command looks for the board first and, finding none, ends at the identity wait's
// deadline with "no board".
TEST_F(TonquillOnTheAdapters, NothingOnTheLineIsNoBoardForEveryCommand) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"identify"}, {"upload", preset}, {"reboot"}}) {
        std::vector<std::string> arguments = command;
        arguments.insert(arguments.end(), {"--serial", SilentDevice});
        tonquill::testing::Process process(tonquill(arguments));
        const Finished run = process.finish(std::chrono::seconds(10));
        EXPECT_FALSE(run.timedOut) << command[0];
        EXPECT_EQ(run.exitCode, 3) << command[0] << run.out << run.err;
        EXPECT_EQ(run.out.rfind("No board detected.\n", 0), 0u) << command[0] << run.out;
    }
}

} // namespace
