// What an identity reply does to the board state, the description it yields, and the box in
// which the windows ask its flash question.
#include "boardload/flash_switch_box.h"
#include "boardload/flashmap.h"
#include "boardload/protocol.h"
#include "testing/fake_systems.h"

#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace boardload {
namespace {

// The four characters are packed with the first in the highest byte: 0x31 '1', 0x2E '.', 0x30 '0',
// 0x35 '5'.
constexpr std::uint32_t V105 = 0x312E3035; // "1.05"

// Answers the flash question as told and counts how often it was asked.
struct AnsweredQuestion final : FlashSwitchQuestion {
    bool answer = false;
    // A count, not a flag, so that a case can demand exactly one question and catch a second one.
    int asked = 0;
    bool askSwitchToFlash() override {
        ++asked;
        return answer;
    }
};

// One row of the table: the reply, the state before it and the outcome. The defaults describe a
// flash board on flash whose reply changes nothing but the override, so a row states just what
// differs from that.
struct InterpretCase {
    const char* name;
    BoardIdentity identity;
    std::uint32_t destination = 0x4000;
    std::uint16_t memoryTypeBefore = MemoryTypeFlash;
    // Does two jobs: a value is the answer given and also demands that the question is asked once;
    // an empty one demands that it is not asked at all.
    std::optional<MessageResult> question; // asked, answered so
    // Expected:
    std::uint16_t memoryType = MemoryTypeFlash;
    std::uint32_t packetSize = 128; // starts at 128
    bool shortForm = false;
    bool updateAllowed = false;
    // The test starts the board at 0x1234, so this default of 0 means the reply cleared an earlier
    // override, not that it left the field alone.
    std::uint32_t override = 0;
    bool named = true;
};

// Empty on purpose: it ties the parameter type to the suite name that TEST_P and
// INSTANTIATE_TEST_SUITE_P both refer to.
class InterpretIdentityTest : public testing::TestWithParam<InterpretCase> {};

TEST_P(InterpretIdentityTest, AppliesTheReply) {
    const InterpretCase& c = GetParam();
    AnsweredQuestion question;
    // An empty optional compares unequal to Yes, so rows without a question get false here and
    // rely on the count check below.
    question.answer = c.question == MessageResult::Yes;
    BoardState board;
    // Any nonzero start would do; it makes a reset to 0 visible, which a board fresh from its
    // constructor might not show.
    board.writeBaseOverride = 0x1234;
    std::uint32_t packetSize = 128;
    std::uint16_t memoryType = c.memoryTypeBefore;
    bool shortForm = false;
    // The size, memory type and short form are passed as pointers and changed in place, so the
    // three locals must hold their "before" values by now. The returned string is the board's
    // name, empty when no row of the board table fits.
    const std::string name = InterpretIdentity(c.identity, c.destination, board,
                                               {&packetSize, &memoryType, &shortForm}, question);
    EXPECT_EQ(!name.empty(), c.named) << name;
    EXPECT_EQ(memoryType, c.memoryType);
    EXPECT_EQ(packetSize, c.packetSize);
    EXPECT_EQ(shortForm, c.shortForm);
    EXPECT_EQ(board.firmwareUpdateAllowed, c.updateAllowed);
    EXPECT_EQ(board.writeBaseOverride, c.override);
    EXPECT_EQ(question.asked, c.question ? 1 : 0);
}

// The identity is given as code, device, model, version, the order in which the description test
// below prints them.
InterpretCase make(const char* name, BoardIdentity identity) {
    InterpretCase c;
    c.name = name;
    c.identity = identity;
    return c;
}

// Takes the case by value, so the change is made to a copy and the finished row is returned. Being
// a template, it accepts the generic lambdas of the table as they are.
template <typename F> InterpretCase with(InterpretCase c, F change) {
    change(c);
    return c;
}

// In the rows with 0x80 set in the code, the low digit is the power of two announced as packet
// size: 0x81 gives 2, 0x86 gives 64, 0x88 gives 256. 0x80 would give 1 and 0x89 would give 512,
// and both leave the starting 128. The last argument names the tests after the rows, so a row's
// name must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterpretIdentityTest,
    testing::Values(
        make("Plain", {0x05, 0x05, 0x07, V105}),
        with(make("Announces128", {0x87, 0x05, 0x07, V105}), [](auto&) {}),
        with(make("Announces2", {0x81, 0x05, 0x07, V105}), [](auto& c) { c.packetSize = 2; }),
        with(make("Announces256", {0x88, 0x05, 0x07, V105}), [](auto& c) { c.packetSize = 256; }),
        with(make("Announces64", {0x86, 0x05, 0x07, V105}), [](auto& c) { c.packetSize = 64; }),
        make("Announces1Ignored", {0x80, 0x05, 0x07, V105}),
        make("Announces512Ignored", {0x89, 0x05, 0x07, V105}),
        make("Model20Versioned", {0x05, 20, 20, V105}),
        with(make("Model20VersionZero", {0x05, 20, 20, 0}), [](auto& c) { c.packetSize = 32; }),
        with(make("Model22VersionZero", {0x05, 2, 22, 0}), [](auto& c) { c.packetSize = 32; }),
        with(make("Model18Device3", {0x85, 3, 18, V105}),
             [](auto& c) {
                 // By the power-of-two reading, code 0x85 would announce 32; 124 is expected all
                 // the same, because model 18 with device 3 brings its own size.
                 c.packetSize = 124;
                 c.shortForm = true;
                 c.updateAllowed = true;
             }),
        // The row's size replaces an announced one.
        with(make("Model9Device3", {0x88, 3, 9, V105}),
             [](auto& c) {
                 // Same size and form as model 18, but updateAllowed keeps its default of false:
                 // the short form does not by itself permit a firmware update.
                 c.packetSize = 124;
                 c.shortForm = true;
             }),
        with(make("Model9OtherDevice", {0x88, 4, 9, V105}), [](auto& c) { c.packetSize = 256; }),
        make("Model42Device5", {0x05, 5, 42, V105}), make("DeviceBoundRow", {0x05, 17, 30, V105}),
        with(make("DeviceBoundRowOtherDevice", {0x05, 18, 30, V105}),
             [](auto& c) { c.named = false; }),
        with(make("UnknownModel", {0x05, 5, 3, V105}), [](auto& c) { c.named = false; }),
        with(make("Device25AtOther", {0x05, 25, 7, V105}),
             [](auto& c) {
                 // With a destination of 0x1000 the update is allowed and the override still ends
                 // at 0; compare the next row, whose destination is 0.
                 c.destination = 0x1000;
                 c.updateAllowed = true;
             }),
        with(make("Device24AtZero", {0x05, 24, 7, V105}),
             [](auto& c) {
                 // Destination 0 is the one case in this table that must leave an override behind,
                 // FirmwareWriteBase instead of 0.
                 c.destination = 0;
                 c.updateAllowed = true;
                 c.override = FirmwareWriteBase;
             }),
        with(make("RamBoardOnFlash", {0x01, 5, 7, V105}),
             [](auto& c) { c.memoryType = MemoryTypeRam; }),
        with(make("UndecidedBecomesFlash", {0x02, 5, 7, V105}),
             [](auto& c) { c.memoryTypeBefore = MemoryTypeUndecided; }),
        with(make("UndecidedRamBoard", {0x00, 5, 7, V105}),
             [](auto& c) {
                 // An undecided type is settled by the reply without a question: code 0x00 gives
                 // RAM here, and code 0x02 gives flash in the row above.
                 c.memoryTypeBefore = MemoryTypeUndecided;
                 c.memoryType = MemoryTypeRam;
             }),
        with(make("FlashBoardOnRamNo", {0x02, 5, 7, V105}),
             [](auto& c) {
                 // The one combination that asks: the user has RAM chosen and the reply tells of
                 // flash. No keeps RAM although the board said otherwise.
                 c.memoryTypeBefore = MemoryTypeRam;
                 c.question = MessageResult::No;
                 c.memoryType = MemoryTypeRam;
             }),
        with(make("FlashBoardOnRamYes", {0x02, 5, 7, V105}),
             [](auto& c) {
                 // The expected memory type is not set here because its default is already flash,
                 // which is what Yes must switch to.
                 c.memoryTypeBefore = MemoryTypeRam;
                 c.question = MessageResult::Yes;
             })),
    [](const testing::TestParamInfo<InterpretCase>& param) { return param.param.name; });

TEST(InterpretIdentityTest, ReadsTheFirmwareVersionAndLeavesAbsentTargetsAlone) {
    AnsweredQuestion question;
    BoardState board;
    // Device 3 with model 18 is the pair that allows an update in the table above, which gives the
    // check on the board state something to find.
    const BoardIdentity identity{0x88, 3, 18, 0x322E3133}; // "2.13"
    // The empty braces leave all three target pointers null. The call must skip those writes and
    // still fill in the board state.
    InterpretIdentity(identity, 0, board, {}, question);
    EXPECT_EQ(board.boardFwMajor, 2);
    // The characters after the dot are read as a decimal number: '1' and '3' make 13, not 0x13.
    EXPECT_EQ(board.boardFwMinor, 13);
    EXPECT_TRUE(board.firmwareUpdateAllowed);
    EXPECT_EQ(question.asked, 0);
}

// The windows ask the flash question in a Yes/No box; only Yes switches.
TEST(FlashSwitchBoxTest, AsksInAYesNoBox) {
    for (const auto& [answer, switches] :
         {std::pair{MessageResult::Yes, true}, std::pair{MessageResult::No, false}}) {
        // A new host for each answer, so that the box count below starts from zero both times.
        test::RecordingHost host;
        // The answer has to be queued before the question, since the box is asked and answered
        // within one call.
        host.answers.push_back(answer);
        FlashSwitchBox box(host);
        EXPECT_EQ(box.askSwitchToFlash(), switches);
        // Stops the test if no box was shown, because the lines below index the first one.
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text,
                  "This product was registered with flash memory.\nSwitch to flash memory ?");
        EXPECT_EQ(host.boxes[0].caption, "");
        EXPECT_EQ(host.boxes[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(host.boxes[0].icon, MessageIcon::None);
    }
}

TEST(BoardTableTest, ModelsAreNamedAndModel255IsOtherCustomBoard) {
    // The model comes first and the device second, the reverse of their order in BoardIdentity.
    // Device 77 is arbitrary: the row for model 255 has to match whatever the device.
    const BoardRow* other = findBoardRow(255, 77);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->name, "Other custom board");
    for (const BoardRow& row : boardTable())
        EXPECT_GT(std::string(row.name).size(), 0u);
    // Pins the number of rows, so adding or removing a board means changing this figure too.
    EXPECT_EQ(boardTable().size(), 41u);
    EXPECT_EQ(findBoardRow(3, 0), nullptr);
}

TEST(BoardDescriptionTest, NamedAndGeneralBoards) {
    // With a name, the text is that name and the version. With an empty name, as in the second
    // check, it falls back to "General board." and spells out code, device and model.
    EXPECT_EQ(BuildBoardDescription({0x87, 5, 7, V105}, "Tonquill Q6S"),
              "Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)");
    EXPECT_EQ(BuildBoardDescription({0x87, 5, 3, V105}, ""),
              "General board.\nCode= 0x87 - Device= 0x05 - Model= 0x03\n"
              "Firmware version= 1.05 (0x312E3035)");
    EXPECT_EQ(versionText(0), "");
    // Zero bytes add nothing to the text: 0x31 gives "1" and the three zero bytes after it vanish,
    // just as version 0 gives an empty string.
    EXPECT_EQ(versionText(0x31000000), "1");
}

} // namespace
} // namespace boardload
