// The identity and answer collectors fed tables of byte streams.
#include "boardload/protocol.h"

#include <gtest/gtest.h>
#include <vector>

namespace boardload {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes its left side by value and appends to that copy, so shared constants such as Reply stay
// unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Seventeen bytes, F0 at offset 0 and F7 at offset 16. Offsets 9 to 11 carry code, device and
// model, and 12 to 15 the version, high byte first. SysEx data bytes have seven bits, so code 0x87
// travels as 0x47.
const Bytes Reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                     0x47, 0x05, 0x07, 0x31, 0x2E, 0x30, 0x35, 0xF7};

// Spoils one byte of a copy of the valid reply. The index is unchecked, so offset must stay within
// 0 to 16.
Bytes replyWith(std::size_t offset, std::uint8_t value) {
    Bytes bytes = Reply;
    bytes[offset] = value;
    return bytes;
}

struct IdentityCase {
    const char* name;
    LinkKind link;
    Bytes stream;
    bool taken;
};

class IdentityCollectorTest : public testing::TestWithParam<IdentityCase> {};

// Feeds the whole stream and latches any true from feed, so a reply accepted midway would still
// count.
TEST_P(IdentityCollectorTest, TakesOnlyValidReplies) {
    const IdentityCase& c = GetParam();
    IdentityCollector collector(c.link);
    bool taken = false;
    for (std::uint8_t byte : c.stream)
        if (collector.feed(byte))
            taken = true;
    ASSERT_EQ(taken, c.taken);
    if (taken) {
        EXPECT_EQ(collector.identity(), (BoardIdentity{0x87, 0x05, 0x07, 0x312E3035}));
    }
}

// The first eight bytes equal those of Reply and F7 follows at offset 8, so the early end alone
// makes the collector refuse it.
const Bytes Shortened = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0xF7};

// WrongThenRight and MidiCancelThenRight show that a failed start leaves the collector able to
// take the next full reply. In the two long streams an extra 00 sits at offset 16 and F7 at 17:
// MIDI ends on the F7 and still takes the fields, while serial refuses. Each name becomes part of
// a test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityCollectorTest,
    testing::Values(
        IdentityCase{"MidiValid", LinkKind::Midi, Reply, true},
        IdentityCase{"SerialValid", LinkKind::Serial, Reply, true},
        IdentityCase{"NoiseBefore", LinkKind::Midi, Bytes{0x12, 0xF7, 0x40} + Reply, true},
        IdentityCase{"WrongOffset6", LinkKind::Midi, replyWith(6, 0x7F), false},
        IdentityCase{"WrongThenRight", LinkKind::Serial, replyWith(2, 0x10) + Reply, true},
        // On MIDI a status byte cancels the reply under way; real-time bytes do too.
        IdentityCase{"MidiStatusCancels", LinkKind::Midi,
                     Bytes(Reply.begin(), Reply.begin() + 5) + Bytes{0xFE} +
                         Bytes(Reply.begin() + 5, Reply.end()),
                     false},
        IdentityCase{"MidiCancelThenRight", LinkKind::Midi,
                     Bytes(Reply.begin(), Reply.begin() + 5) + Bytes{0x90} + Reply, true},
        // On serial the F7 must land at offset 16.
        IdentityCase{"SerialLongReply", LinkKind::Serial,
                     Bytes(Reply.begin(), Reply.end() - 1) + Bytes{0x00, 0xF7}, false},
        IdentityCase{"MidiLongReply", LinkKind::Midi,
                     Bytes(Reply.begin(), Reply.end() - 1) + Bytes{0x00, 0xF7}, true},
        // A reply that stops short has no fields to take, on either link.
        IdentityCase{"MidiShortReply", LinkKind::Midi, Shortened, false},
        IdentityCase{"SerialShortReply", LinkKind::Serial, Shortened, false}),
    [](const testing::TestParamInfo<IdentityCase>& param) { return param.param.name; });

const BoardIdentity Board{0x87, 0x05, 0x07, 0};

// Nine bytes: code, device and model at offsets 4 to 6, status at 7, F7 at 8. A wire value of 0x48
// instead of 0x47 makes it another board's answer.
Bytes answer(std::uint8_t status, std::uint8_t wire = 0x47) {
    return {0xF0, 0x00, 0x20, 0x00, wire, 0x05, 0x07, status, 0xF7};
}

// done and result vary independently: an unknown status on MIDI gives AnswerUnknown with the wait
// still open, and a malformed serial answer gives AnswerTimeout with the wait ended.
struct AnswerCase {
    const char* name;
    LinkKind link;
    Bytes stream;
    bool done;
    AnswerCode result;
};

class AnswerCollectorTest : public testing::TestWithParam<AnswerCase> {};

// Does not stop at done(), so streams holding two answers are fed in full. AnswerTimeout is also
// the result while nothing has matched, as NoiseOnly expects.
TEST_P(AnswerCollectorTest, JudgesTheBoardsAnswer) {
    const AnswerCase& c = GetParam();
    AnswerCollector collector(c.link, Board);
    for (std::uint8_t byte : c.stream)
        collector.feed(byte);
    EXPECT_EQ(collector.done(), c.done);
    EXPECT_EQ(collector.result(), c.result);
}

// Ten bytes with an ack status at offset 7, but 00 at offset 8 and F7 one place late at offset 9.
const Bytes NineWithoutEnd = {0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0x05, 0x00, 0xF7};

// In SerialRealTime the unfiltered F8 moves the later bytes one place, so offset 8 holds 05
// instead of F7 and the wait ends as a timeout. MidiRealTime loses F8 and FE and is left with
// answer(0x05).
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerCollectorTest,
    testing::Values(
        AnswerCase{"MidiAck", LinkKind::Midi, answer(0x05), true, AnswerAck},
        AnswerCase{"MidiNack", LinkKind::Midi, answer(0x06), true, AnswerNack},
        AnswerCase{"MidiAbort", LinkKind::Midi, answer(0x07), true, AnswerAbort},
        AnswerCase{"SerialAck", LinkKind::Serial, answer(0x05), true, AnswerAck},
        AnswerCase{"SerialNack", LinkKind::Serial, answer(0x06), true, AnswerNack},
        // An unknown status is remembered on MIDI and forgotten on serial.
        AnswerCase{"MidiUnknown", LinkKind::Midi, answer(0x08), false, AnswerUnknown},
        AnswerCase{"SerialUnknown", LinkKind::Serial, answer(0x08), false, AnswerTimeout},
        AnswerCase{"MidiUnknownThenAck", LinkKind::Midi, answer(0x08) + answer(0x05), true,
                   AnswerAck},
        AnswerCase{"OtherBoardThenOurs", LinkKind::Midi, answer(0x05, 0x48) + answer(0x06), true,
                   AnswerNack},
        AnswerCase{"SerialOtherBoardThenOurs", LinkKind::Serial, answer(0x05, 0x48) + answer(0x05),
                   true, AnswerAck},
        AnswerCase{"OnlyOtherBoard", LinkKind::Midi, answer(0x05, 0x48), false, AnswerTimeout},
        // Real-time bytes inside an answer are filtered on MIDI only.
        AnswerCase{"MidiRealTime", LinkKind::Midi,
                   Bytes{0xF0, 0x00, 0xF8, 0x20, 0x00, 0x47, 0xFE, 0x05, 0x07, 0x05, 0xF7}, true,
                   AnswerAck},
        AnswerCase{"SerialRealTime", LinkKind::Serial,
                   Bytes{0xF0, 0x00, 0xF8, 0x20, 0x00, 0x47, 0x05, 0x07, 0x05, 0xF7}, true,
                   AnswerTimeout},
        // Nine bytes without F7 at offset 8 end a serial wait.
        AnswerCase{"SerialNoEnd", LinkKind::Serial, NineWithoutEnd, true, AnswerTimeout},
        AnswerCase{"MidiLateEnd", LinkKind::Midi, NineWithoutEnd, true, AnswerAck},
        // An F7 before the status byte carries no answer.
        AnswerCase{"MidiEarlyEnd", LinkKind::Midi,
                   Bytes{0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0xF7}, false, AnswerTimeout},
        AnswerCase{"MidiEarlyEndThenAck", LinkKind::Midi,
                   Bytes{0xF0, 0x47, 0x05, 0x07, 0xF7} + answer(0x05), true, AnswerAck},
        AnswerCase{"NoiseOnly", LinkKind::Midi, Bytes{0x05, 0xF7, 0x47}, false, AnswerTimeout}),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

// The nack comes first and must stand: a collector that kept reading would end on the ack of the
// second answer.
TEST(AnswerCollectorTest, IgnoresBytesAfterTheAnswer) {
    AnswerCollector collector(LinkKind::Midi, Board);
    for (std::uint8_t byte : answer(0x06) + answer(0x05))
        collector.feed(byte);
    EXPECT_EQ(collector.result(), AnswerNack);
}

} // namespace
} // namespace boardload
