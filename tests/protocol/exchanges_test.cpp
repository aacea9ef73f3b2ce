// The protocol's operations over a link to doubles of the MIDI and serial systems, in virtual
// time.
#include "boardload/protocol.h"
#include "boardload/text_format.h"
#include "testing/fake_systems.h"

#include <gtest/gtest.h>

namespace boardload {
namespace {

using test::Bytes;

const Bytes Reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                     0x47, 0x05, 0x07, 0x31, 0x2E, 0x30, 0x35, 0xF7};
const BoardIdentity Board{0x87, 0x05, 0x07, 0x312E3035};

Bytes answer(std::uint8_t status) {
    return {0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, status, 0xF7};
}

// Holds one closed link over scripted doubles. A test opens it with openMidi or openSerial,
// schedules incoming bytes with arrive, and then runs a protocol operation that waits in virtual
// time.
class ExchangeTest : public testing::Test {
protected:
    ExchangeTest() {
        midi.outputs = {"Board OUT"};
        midi.inputs = {"Board IN"};
        serial.ports[1];
    }

    // A failed ASSERT leaves this helper but not the test that called it. Buffers are allocated
    // after Open, and on the MIDI path alone.
    void openMidi() {
        ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
        link.AllocSysExBuffers();
    }
    void openSerial() { ASSERT_TRUE(link.Open(makeSerialSelector(1), 1)); }
    // Bytes that arrive on the open link after a delay in virtual microseconds.
    void arrive(std::uint64_t afterMicros, const Bytes& bytes) {
        // The callback runs after arrive has returned, so it holds its own copy of the bytes. The
        // link kind is read when the callback fires, not when it is scheduled.
        clock.after(afterMicros, [this, bytes] {
            if (link.kind() == LinkKind::Midi)
                midi.deliverLong(bytes);
            else
                serial.ports[1].incoming.insert(serial.ports[1].incoming.end(), bytes.begin(),
                                                bytes.end());
        });
    }
    // Measures from start, which a test sets just before the call it times. Dividing by 1000.0
    // keeps fractions of a millisecond for the bounds.
    double elapsedMs() const { return static_cast<double>(clock.nowMicros() - start) / 1000.0; }

    // Declaration order matters here: systems is initialised from the doubles and the clock, and
    // link from systems, so each must come after what it uses.
    test::FakeMidiSystem midi;
    test::FakeSerialSystem serial;
    SimulatedClock clock;
    LinkSystems systems{midi, serial, clock, nullptr};
    BoardLink link{systems};
    std::uint64_t start = 0;
};

// The reply is scheduled from the send hook, so it can arrive only once a request has gone out.
// The link is left with the 400 ms timeout that the request used.
TEST_F(ExchangeTest, IdentityOverMidi) {
    openMidi();
    midi.onLong = [this](const Bytes&) { arrive(5'000, Reply); };
    BoardIdentity identity;
    ASSERT_TRUE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, Board);
    EXPECT_EQ(midi.sentLong, (std::vector<Bytes>{Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}));
    EXPECT_EQ(link.timeoutMs(), 400);
}

// Seven bytes arrive 2 ms after the write and the other ten at 9 ms, so what was collected from
// the first piece must survive until the second.
TEST_F(ExchangeTest, IdentityOverSerialInPieces) {
    openSerial();
    serial.onWrite = [this](unsigned, const Bytes&) {
        arrive(2'000, Bytes(Reply.begin(), Reply.begin() + 7));
        arrive(9'000, Bytes(Reply.begin() + 7, Reply.end()));
    };
    BoardIdentity identity;
    ASSERT_TRUE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, Board);
}

// The byte at offset 6 fails the header check, so the request runs into its timeout. The identity
// starts as 1, 2, 3, 4 to prove that failure resets it, and the 2 ms of slack leaves room for the
// steps of the wait.
TEST_F(ExchangeTest, IdentityWithAWrongHeaderWaitsOut400Ms) {
    openMidi();
    Bytes wrong = Reply;
    wrong[6] = 0x7F;
    midi.onLong = [this, wrong](const Bytes&) { arrive(5'000, wrong); };
    start = clock.nowMicros();
    BoardIdentity identity{1, 2, 3, 4};
    EXPECT_FALSE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, BoardIdentity{});
    EXPECT_GE(elapsedMs(), 400.0);
    EXPECT_LT(elapsedMs(), 402.0);
}

TEST_F(ExchangeTest, IdentityOnAClosedLinkSendsNothing) {
    BoardIdentity identity{1, 2, 3, 4};
    EXPECT_FALSE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, BoardIdentity{});
    EXPECT_TRUE(midi.sentLong.empty());
}

// The other board acks at 1 ms and ours nacks at 3 ms. Taking the first answer would give
// AnswerAck, so AnswerNack proves that the board was compared.
TEST_F(ExchangeTest, AnswerOfAnotherBoardIsSkipped) {
    openMidi();
    link.SetTimeout(1000);
    arrive(1'000, {0xF0, 0x00, 0x20, 0x00, 0x48, 0x05, 0x07, 0x05, 0xF7});
    arrive(3'000, answer(0x06));
    EXPECT_EQ(WaitAnswer(link, Board), AnswerNack);
}

struct StatusCase {
    LinkKind link;
    std::uint8_t status;
    AnswerCode result;
    bool waitsOut;
};

// ExchangeTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WaitAnswerTest : public ExchangeTest, public testing::WithParamInterface<StatusCase> {};

// The answer arrives at 1 ms of a 2000 ms wait, so the elapsed time tells whether the status ended
// the wait or the timeout did.
TEST_P(WaitAnswerTest, MapsTheStatusByLink) {
    const StatusCase& c = GetParam();
    if (c.link == LinkKind::Midi)
        openMidi();
    else
        openSerial();
    link.SetTimeout(2000);
    arrive(1'000, answer(c.status));
    start = clock.nowMicros();
    EXPECT_EQ(WaitAnswer(link, Board), c.result);
    EXPECT_EQ(elapsedMs() >= 2000.0, c.waitsOut);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitAnswerTest,
                         testing::Values(StatusCase{LinkKind::Midi, 0x05, AnswerAck, false},
                                         StatusCase{LinkKind::Midi, 0x06, AnswerNack, false},
                                         StatusCase{LinkKind::Midi, 0x07, AnswerAbort, false},
                                         StatusCase{LinkKind::Midi, 0x08, AnswerUnknown, true},
                                         StatusCase{LinkKind::Serial, 0x05, AnswerAck, false},
                                         StatusCase{LinkKind::Serial, 0x07, AnswerAbort, false},
                                         StatusCase{LinkKind::Serial, 0x08, AnswerTimeout, true}),
                         [](const testing::TestParamInfo<StatusCase>& param) {
                             // Yields names such as midi_status_05, which stay unique because no
                             // link and status pair is repeated.
                             return format("%s_status_%02X",
                                           param.param.link == LinkKind::Midi ? "midi" : "serial",
                                           unsigned{param.param.status});
                         });

TEST_F(ExchangeTest, NoAnswerOnAClosedLink) {
    EXPECT_EQ(WaitAnswer(link, Board), AnswerTimeout);
}

// The two packets differ only in the last argument: true makes the message 16 bytes instead of 20.
// The refused erase comes after the count of four, so it has no part in it.
TEST_F(ExchangeTest, EraseAndPacketsGoOutAsOneLongMessageEach) {
    openMidi();
    EXPECT_TRUE(SendErase(link, Board, 0x4000, 0x12345));
    const Bytes words = {0x34, 0x12, 0xCD, 0xAB};
    SendDataPacket(link, Board, 0x04004000, words, 0, false);
    SendDataPacket(link, Board, 0x04004000, words, 0, true);
    EXPECT_TRUE(SendPostIdentifyNotice(link));
    ASSERT_EQ(midi.sentLong.size(), 4u);
    EXPECT_EQ(midi.sentLong[0].size(), 18u);
    EXPECT_EQ(midi.sentLong[1].size(), 20u);
    EXPECT_EQ(midi.sentLong[2].size(), 16u);
    EXPECT_EQ(midi.sentLong[3], (Bytes{0xF0, 0x00, 0x20, 0x00, 0x43, 0x00, 0xF7}));
    EXPECT_FALSE(SendErase(link, Board, 0, 0x80000000));
}

// Bit 15 must be set for anything to be sent. In 0x8305 the high byte gives program 3 and the low
// byte bank 5. Short messages are packed with the status in the low byte, so 0x0500B0 is B0 00 05
// and 0x03C0 is C0 03. Two messages on each of 16 channels make 32.
TEST_F(ExchangeTest, BankSelectionOnEveryChannel) {
    openMidi();
    SelectBankProgram(link, 0x0305);
    EXPECT_TRUE(midi.sentShort.empty());
    SelectBankProgram(link, 0x8305);
    ASSERT_EQ(midi.sentShort.size(), 32u);
    for (std::uint32_t c = 0; c < 16; ++c) {
        EXPECT_EQ(midi.sentShort[2 * c], 0x0500B0 + c);
        EXPECT_EQ(midi.sentShort[2 * c + 1], 0x03C0 + c);
    }
}

// Three bank bytes and two program bytes for each of 16 channels make 80. The count must still be
// 80 after Close, so a selection on a closed link writes nothing.
TEST_F(ExchangeTest, BankSelectionOverSerialIsRawBytes) {
    openSerial();
    SelectBankProgram(link, 0x8000 | (2 << 8) | 9);
    const Bytes& written = serial.ports[1].written;
    ASSERT_EQ(written.size(), 80u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 5), (Bytes{0xB0, 0x00, 0x09, 0xC0, 0x02}));
    link.Close();
    SelectBankProgram(link, 0x8305);
    EXPECT_EQ(serial.ports[1].written.size(), 80u);
}

} // namespace
} // namespace boardload
