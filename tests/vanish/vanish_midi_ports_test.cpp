// The board's MIDI ports vanish in the middle of a transfer (JACK ports on the host, ALSA
// sequencer ports in the test VM): `tonquill sim --midi` is killed between two packets. The
// transfer must end with the timeout text (exit code 5 for `tonquill upload`), the loader's own
// ports must go with its link, and a board that turns up again must be found by the next
// detection.

#include "platform/midi_rtmidi.h"
#include "testing/quiet_devices.h"
#include "tests/vanish/vanishing_board.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vanish {
namespace {

using ::testing::HasSubstr;
using tonquill::testing::Finished;
using tonquill::testing::tonquill;

// Whether another client of the server sees a MIDI port whose name begins so.
bool anyPortStartsWith(const std::string& prefix) {
    platform::RtMidiSystem observer("Vanish observer");
    std::vector<std::string> names;
    for (unsigned i = 0, n = observer.outputCount(); i < n; ++i) {
        names.push_back(observer.outputName(i));
    }
    for (unsigned i = 0, n = observer.inputCount(); i < n; ++i) {
        names.push_back(observer.inputName(i));
    }
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

const std::vector<std::string> flashBoard = {"--code", "0x05"};
const std::vector<std::string> updatedBoard = {"--code", "0x05", "--version", "2.01"};

using VanishingMidiBoard = VanishTest;

TEST_F(VanishingMidiBoard, TheWindowReportsTheTimeoutAndFindsTheBoardAgain) {
    BoardProcess board(BoardProcess::Link::Midi, flashBoard);
    ASSERT_TRUE(board.ready());
    platform::RtMidiSystem midi("Tonquill Loader");
    ASSERT_NE(midi.backend(), platform::RtMidiSystem::Backend::None);
    boardload::testing::QuietSerial noPorts;
    RealLoader loader(midi, noPorts);
    ASSERT_THAT(loader.window().session().boardInfoText, HasSubstr("Firmware version= 1.05"));

    uploadWhileTheBoardVanishes(loader, board);
    EXPECT_FALSE(anyPortStartsWith("Tonquill Loader")) << "the link's ports went with it";
    EXPECT_FALSE(anyPortStartsWith(BoardPortName));

    expectTheBoardFoundAgain(loader, [] {
        return std::make_unique<BoardProcess>(BoardProcess::Link::Midi, updatedBoard);
    });
}

TEST_F(VanishingMidiBoard, UploadExitsWithFiveAndTheNextIdentifyFindsTheBoardAgain) {
    {
        BoardProcess board(BoardProcess::Link::Midi, flashBoard);
        ASSERT_TRUE(board.ready());
        expectUploadFailsWithFive(board, {}, "16");
    }
    EXPECT_FALSE(anyPortStartsWith("Tonquill Loader"));
    const Finished missing = tonquill::testing::run(tonquill({"identify"}));
    EXPECT_NE(missing.exitCode, 0) << missing.out;

    BoardProcess board(BoardProcess::Link::Midi, updatedBoard);
    ASSERT_TRUE(board.ready());
    const Finished found = tonquill::testing::run(tonquill({"identify"}));
    EXPECT_EQ(found.exitCode, 0) << found.out << found.err;
    EXPECT_THAT(found.out, HasSubstr("Firmware version= 2.01"));
}

} // namespace
} // namespace vanish
