// The board's pseudo-terminal closes in the middle of a transfer: `tonquill sim --serial` is
// killed between two packets, after the speed change to 115200 baud. The transfer must end with
// the timeout text (exit code 5 for `tonquill upload`), the loader must let go of the terminal,
// and a board on a new terminal must be found by the next detection. A terminal that is gone
// when the loader reopens it at the new speed ends the update as a board that does not answer.

#include "platform/serial_posix.h"
#include "testing/quiet_devices.h"
#include "tests/vanish/vanishing_board.h"

#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vanish {
namespace {

using ::testing::HasSubstr;
using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

// Whether this process still holds a descriptor of the device.
bool holdsOpen(const std::string& device) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == device) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string> fastBoard = {"--code", "0x05", "--baud-swap"};
const std::vector<std::string> updatedBoard = {"--code", "0x05", "--baud-swap", "--version",
                                               "2.01"};

using VanishingSerialBoard = VanishTest;

TEST_F(VanishingSerialBoard, TheWindowReportsTheTimeoutAndFindsTheBoardAgain) {
    BoardProcess board(BoardProcess::Link::Serial, fastBoard);
    ASSERT_TRUE(board.ready());
    boardload::testing::QuietMidi noMidi;
    platform::PosixSerialSystem serial;
    serial.registerPort(1, board.serialPath());
    RealLoader loader(noMidi, serial);
    ASSERT_THAT(loader.window().session().boardInfoText, HasSubstr("Firmware version= 1.05"));

    const std::string boardLog = uploadWhileTheBoardVanishes(loader, board);
    EXPECT_THAT(boardLog, HasSubstr("now listening at 115200 baud"));
    EXPECT_FALSE(holdsOpen(board.serialPath())) << "the link let go of the terminal";

    expectTheBoardFoundAgain(loader, [&serial] {
        auto back = std::make_unique<BoardProcess>(BoardProcess::Link::Serial, updatedBoard);
        serial.registerPort(1, back->serialPath());
        return back;
    });
}

TEST_F(VanishingSerialBoard, UploadExitsWithFiveAndTheNextIdentifyFindsTheBoardAgain) {
    std::string firstPath;
    {
        BoardProcess board(BoardProcess::Link::Serial, fastBoard);
        ASSERT_TRUE(board.ready());
        firstPath = board.serialPath();
        expectUploadFailsWithFive(board, {"--serial", firstPath}, "2");
    }
    const Finished gone = tonquill::testing::run(tonquill({"identify", "--serial", firstPath}));
    EXPECT_EQ(gone.exitCode, 2) << gone.out << gone.err;

    BoardProcess board(BoardProcess::Link::Serial, updatedBoard);
    ASSERT_TRUE(board.ready());
    const Finished found =
        tonquill::testing::run(tonquill({"identify", "--serial", board.serialPath()}));
    EXPECT_EQ(found.exitCode, 0) << found.out << found.err;
    EXPECT_THAT(found.out, HasSubstr("Firmware version= 2.01"));
}

TEST_F(VanishingSerialBoard, ATerminalGoneDuringTheSpeedChangeFailsTheReopening) {
    BoardProcess board(BoardProcess::Link::Serial, fastBoard);
    ASSERT_TRUE(board.ready());
    Process upload(
        tonquill({"upload", longFile, "--address", "0x100000", "--serial", board.serialPath()}));
    // The loader closes the port now and opens it again at 115200 baud two seconds later.
    ASSERT_NE(upload.waitForLine("Swapping BaudRate to 115200 ...", std::chrono::seconds(30)), "");
    const auto seen = std::chrono::steady_clock::now();
    board.vanish();
    // On a loaded machine the terminal may only go after the reopening: the board is then
    // silent instead, which ends the same way but without the reopening's box.
    const bool goneBeforeReopening =
        std::chrono::steady_clock::now() - seen < std::chrono::milliseconds(1500);
    const Finished failed = upload.finish(std::chrono::seconds(60));
    EXPECT_FALSE(failed.timedOut);
    EXPECT_EQ(failed.exitCode, 3) << failed.out << failed.err;
    if (goneBeforeReopening) {
        EXPECT_THAT(failed.err, HasSubstr("Major failure: Unable to swap to baud rate: 115200."));
    }
    EXPECT_THAT(failed.out, HasSubstr("long.bin\nBoard does not answer !\nCheck the communication "
                                      "link interface.\n"));
}

} // namespace
} // namespace vanish
