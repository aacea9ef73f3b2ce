// The board behind a USB MIDI interface loses power in the middle of a transfer: `tonquill sim
// --rawmidi` on the cable side of a virtual raw MIDI device is killed between two packets, while
// the interface itself stays on the sequencer. The transfer must end with the timeout text (exit
// code 5 for `tonquill upload`) and a board that answers again must be found by the next
// detection. Runs in the test VM only.

#include "platform/midi_rtmidi.h"
#include "testing/quiet_devices.h"
#include "tests/vanish/vanishing_board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vanish {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using tonquill::testing::Finished;
using tonquill::testing::tonquill;

const std::vector<std::string> flashBoard = {"--code", "0x05"};
const std::vector<std::string> updatedBoard = {"--code", "0x05", "--version", "2.01"};

using VanishingRawMidiBoard = VanishTest;

TEST_F(VanishingRawMidiBoard, TheWindowReportsTheTimeoutAndFindsTheBoardAgain) {
    BoardProcess board(BoardProcess::Link::RawMidi, flashBoard);
    ASSERT_TRUE(board.ready());
    platform::RtMidiSystem midi("Tonquill Loader");
    ASSERT_EQ(midi.backend(), platform::RtMidiSystem::Backend::Alsa) << midi.lastError();
    boardload::testing::QuietSerial noPorts;
    RealLoader loader(midi, noPorts);
    ASSERT_THAT(loader.window().session().boardInfoText, HasSubstr("Firmware version= 1.05"));
    const int output = loader.host().comboSelection(boardload::IdMidiOutCombo);
    EXPECT_THAT(loader.host().comboItem(boardload::IdMidiOutCombo, output),
                StartsWith(BoardInterfaceName));

    uploadWhileTheBoardVanishes(loader, board);

    expectTheBoardFoundAgain(loader, [] {
        return std::make_unique<BoardProcess>(BoardProcess::Link::RawMidi, updatedBoard);
    });
}

TEST_F(VanishingRawMidiBoard, UploadExitsWithFiveAndTheNextIdentifyFindsTheBoardAgain) {
    {
        BoardProcess board(BoardProcess::Link::RawMidi, flashBoard);
        ASSERT_TRUE(board.ready());
        expectUploadFailsWithFive(board, {}, "16");
    }
    const Finished silent = tonquill::testing::run(tonquill({"identify"}));
    EXPECT_EQ(silent.exitCode, 3) << silent.out << silent.err;

    BoardProcess board(BoardProcess::Link::RawMidi, updatedBoard);
    ASSERT_TRUE(board.ready());
    const Finished found = tonquill::testing::run(tonquill({"identify"}));
    EXPECT_EQ(found.exitCode, 0) << found.out << found.err;
    EXPECT_THAT(found.out, HasSubstr("Firmware version= 2.01"));
}

} // namespace
} // namespace vanish
