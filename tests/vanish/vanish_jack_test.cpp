// The board's JACK ports vanish in the middle of a transfer: `tonquill sim --midi` is killed
// between two packets. The transfer must end with the timeout text (exit code 5 for `tonquill
// upload`), the loader's own ports must go with its link, and a board that turns up again must
// be found by the next detection.

#include "midi_rtmidi.h"
#include "quiet_devices.h"
#include "vanishing_board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vanish {
namespace {

using boardload::testing::TempFolder;
using ::testing::HasSubstr;
using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

// Every MIDI port of the server as another client sees it.
std::vector<std::string> allPorts() {
    // The observer is a client with a name of its own, so its ports cannot be mistaken for those
    // of "Tonquill Loader". It lives for this one call, and every call therefore sees the server's
    // current ports.
    platform::RtMidiSystem observer("Vanish observer");
    std::vector<std::string> names;
    for (unsigned i = 0, n = observer.outputCount(); i < n; ++i) {
        names.push_back(observer.outputName(i));
    }
    // Both directions are gathered, so a port left behind on either side is noticed.
    for (unsigned i = 0, n = observer.inputCount(); i < n; ++i) {
        names.push_back(observer.inputName(i));
    }
    return names;
}

bool anyPortStartsWith(const std::string& prefix) {
    for (const std::string& name : allPorts()) {
        // Searching backwards from position 0 can match only at the start, which makes rfind a
        // prefix test.
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

class VanishingJackBoard : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so the folder must stay ahead of the two
    // files written into it.
    TempFolder folder;
    std::string longFile = folder.write("long.bin", longPlainFile());
    std::string preset = folder.write("after.TQP", boardload::testing::presetFile());
};

TEST_F(VanishingJackBoard, TheWindowReportsTheTimeoutAndFindsTheBoardAgain) {
    // Held by pointer because a second board process takes its place later in the test.
    auto board = std::make_unique<BoardProcess>(BoardProcess::Link::Midi,
                                                std::vector<std::string>{"--code", "0x05"});
    // The board must be up before the loader is built: the window detects once on opening, and the
    // firmware text checked below comes from that.
    ASSERT_TRUE(board->ready());
    platform::RtMidiSystem midi("Tonquill Loader");
    ASSERT_EQ(midi.backend(), platform::RtMidiSystem::Backend::Jack);
    boardload::testing::QuietSerial noPorts;
    RealLoader loader(midi, noPorts);
    ASSERT_THAT(loader.window().boardInfoText, HasSubstr("Firmware version= 1.05"));

    std::string boardLog;
    // The board is killed from inside the upload, after its fifth accepted packet, and its output
    // is kept for the check of the log.
    const std::string result =
        loader.upload(longFile, "0x100000", 16, 5, [&] { boardLog = board->vanish(); });
    // Five packets of 16 words make 0x50 words written. The sixth, covering 0x100050 to 0x10005F,
    // gets no answer and is the range named in the timeout.
    EXPECT_TRUE(matchesWithElapsed(
        result, "{0x50 words Elapsed time %T (erased %T)}\n! Timeout encountered ! (@ [0x100050 "
                "- 0x10005F[ )"))
        << result;
    // Packet 5 starts at 0x100000 + 4 * 16 = 0x100040. Its ACK in the board's own log shows that
    // the kill came after it, not during it.
    EXPECT_THAT(boardLog, HasSubstr("packet 5 at 0x00100040, 16 words -> ACK"));
    EXPECT_FALSE(loader.window().link.isOpen());
    EXPECT_TRUE(loader.host().isControlEnabled(boardload::IdUpdateButton));
    EXPECT_FALSE(anyPortStartsWith("Tonquill Loader")) << "the link's ports went with it";
    EXPECT_FALSE(anyPortStartsWith(BoardPortName));

    // Nothing to find while the board is away; then it is back, with other firmware.
    loader.refresh();
    EXPECT_FALSE(loader.window().link.isOpen());
    // The new process starts before the old object is destroyed, which is fine only because
    // vanish() has already ended the old one.
    board = std::make_unique<BoardProcess>(
        BoardProcess::Link::Midi, std::vector<std::string>{"--code", "0x05", "--version", "2.01"});
    ASSERT_TRUE(board->ready());
    loader.refresh();
    EXPECT_THAT(loader.window().boardInfoText, HasSubstr("Firmware version= 2.01"));
    EXPECT_TRUE(matchesWithElapsed(loader.upload(preset, "0x70000", 16),
                                   "0x3A words written into memory %T (erased %T)"));
    EXPECT_THAT(board->vanish(), HasSubstr("packet 4 at 0x00070030, 10 words -> ACK"));
}

TEST_F(VanishingJackBoard, UploadExitsWithFiveAndTheNextIdentifyFindsTheBoardAgain) {
    auto board = std::make_unique<BoardProcess>(BoardProcess::Link::Midi,
                                                std::vector<std::string>{"--code", "0x05"});
    ASSERT_TRUE(board->ready());
    Process upload(tonquill({"upload", longFile, "--address", "0x100000", "--packet-size", "16"}));
    // Waiting for this line puts the kill after the erase and inside the download. An empty result
    // means that it never came.
    ASSERT_NE(upload.waitForLine("downloading into memory ...  (0x", std::chrono::seconds(30)), "");
    board->vanish();
    const Finished failed = upload.finish(std::chrono::seconds(60));
    EXPECT_FALSE(failed.timedOut);
    EXPECT_EQ(failed.exitCode, 5) << failed.out << failed.err;
    // Only the start of the address is checked, since the kill here is not tied to a packet and
    // the range it hits varies.
    EXPECT_THAT(failed.out, HasSubstr("\n! Timeout encountered ! (@ [0x10"));
    EXPECT_FALSE(anyPortStartsWith("Tonquill Loader"));

    // Nothing answers now, so identify must fail; the exact code is left open because only the
    // lack of a board matters.
    Finished missing = tonquill::testing::run(tonquill({"identify"}));
    EXPECT_NE(missing.exitCode, 0) << missing.out;

    board = std::make_unique<BoardProcess>(
        BoardProcess::Link::Midi, std::vector<std::string>{"--code", "0x05", "--version", "2.01"});
    ASSERT_TRUE(board->ready());
    const Finished found = tonquill::testing::run(tonquill({"identify"}));
    EXPECT_EQ(found.exitCode, 0) << found.out << found.err;
    EXPECT_THAT(found.out, HasSubstr("Firmware version= 2.01"));
}

} // namespace
} // namespace vanish
