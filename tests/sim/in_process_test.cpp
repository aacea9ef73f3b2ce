// The loader's own link and protocol against the in-process board: what the loader sees of each
// fault, on MIDI and on serial, on virtual time.

#include "sim/in_process_board.h"
#include "testing/sim_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace boardload {
// Test names and failure messages show the link by name.
inline void PrintTo(LinkKind kind, std::ostream* out) {
    *out << (kind == LinkKind::Midi ? "MIDI" : "serial");
}
} // namespace boardload

namespace {

using namespace simtest;
using boardload::AnswerAbort;
using boardload::AnswerAck;
using boardload::AnswerCode;
using boardload::AnswerNack;
using boardload::AnswerTimeout;
using boardload::AnswerUnknown;
using boardload::BoardIdentity;
using boardload::BoardLink;
using boardload::LinkKind;
using sim::InProcessBoard;
using sim::InProcessOptions;
using sim::Reply;

// Serial port 1 is the port a default-configured bench answers on; a bench with another serialPort
// needs another selector.
std::uint32_t selectorFor(LinkKind kind) {
    return kind == LinkKind::Midi ? boardload::makeMidiSelector(0, 0)
                                  : boardload::makeSerialSelector(1);
}

// Words go out low byte first, so 0x1234 becomes 34 12. The packet helper relies on this order for
// memory to read back the same words.
Bytes bytesOf(const std::vector<std::uint16_t>& words) {
    Bytes bytes;
    for (const std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

// A link opened on the in-process board.
struct Bench {
    // Opens the link at once and clears pending input, so a test starts with its first request. A
    // failed opening is reported with EXPECT because the ASSERT macros return from the function,
    // which a constructor does not allow; the test body then still runs.
    Bench(InProcessOptions options, LinkKind kind)
        : bench(std::move(options)), link(bench.systems()) {
        EXPECT_TRUE(link.Open(selectorFor(kind), boardload::SpeedStandard));
        link.DiscardInput();
        link.AllocSysExBuffers();
    }
    BoardIdentity identify() {
        BoardIdentity identity;
        EXPECT_TRUE(boardload::RequestIdentity(link, identity));
        return identity;
    }
    // Address and length count words, not bytes. The answer is awaited for at most 2000 ms of the
    // bench's clock.
    AnswerCode erase(const BoardIdentity& board, std::uint32_t address, std::uint32_t length) {
        boardload::SendErase(link, board, address, length);
        link.SetTimeout(2000);
        return boardload::WaitAnswer(link, board);
    }
    // Sends the words as one packet and returns the loader's reading of the answer. The limit of
    // 2000 ms is also the least time that the fault test expects a timeout to take, so the two
    // must change together.
    AnswerCode packet(const BoardIdentity& board, std::uint32_t address,
                      const std::vector<std::uint16_t>& words) {
        const Bytes bytes = bytesOf(words);
        boardload::SendDataPacket(link, board, address, bytes, 0, false);
        link.SetTimeout(2000);
        return boardload::WaitAnswer(link, board);
    }

    // Declared before the link because the link is built from bench.systems(). Members are
    // destroyed in reverse order, so the link also goes first.
    InProcessBoard bench;
    BoardLink link;
};

// The parameter picks the transport. Each TEST_P below runs once on MIDI and once on serial, and
// must hold for both unless it looks at GetParam().
class InProcessLinks : public testing::TestWithParam<LinkKind> {};

TEST_P(InProcessLinks, IdentifyEraseAndWriteThroughTheLoadersLink) {
    Bench b({.config = {.code = 0x87, .device = 5, .model = 7}}, GetParam());
    const BoardIdentity identity = b.identify();
    EXPECT_EQ(identity, (BoardIdentity{0x87, 5, 7, 0x312E3035}));
    EXPECT_EQ(b.erase(identity, 0x8000, 300), AnswerAck);
    // 300 words go out as packets of 128, 128 and 44, at offsets 0, 128 and 256. Counting starts
    // at the offset, so each word's value equals its distance from 0x8000.
    for (std::uint32_t sent = 0; sent < 300; sent += 128) {
        const auto words = countingWords(std::min<std::uint32_t>(128, 300 - sent),
                                         static_cast<std::uint16_t>(sent));
        EXPECT_EQ(b.packet(identity, 0x8000 + sent, words), AnswerAck);
    }
    const auto& memory = b.bench.board().memory();
    EXPECT_EQ(memory.writtenCount(), 300u);
    // The last word of the short packet, 256 + 43 = 299. It would be wrong if a packet landed at
    // the wrong address or the last one were cut.
    EXPECT_EQ(memory.wordAt(0x8000 + 299), 299);
}

// One fault plan with the answer expected on each link; the name marks the row in failure
// messages.
struct LoaderView {
    const char* name;
    sim::FaultPlan faults;
    AnswerCode midi;
    AnswerCode serial;
};

TEST_P(InProcessLinks, EachFaultGivesTheAnswerTheLoaderMustSee) {
    // Status 08 is the one row where the links differ: MIDI reports an unknown answer, serial a
    // timeout. A foreign answer or real-time bytes must not keep the loader from finding the real
    // acknowledgement.
    const std::vector<LoaderView> views = {
        {"nack", {.nackEveryPacket = true}, AnswerNack, AnswerNack},
        {"abort", {.packetFaults = {{1, Reply::withStatus(0x07), 1}}}, AnswerAbort, AnswerAbort},
        {"status 08",
         {.packetFaults = {{1, Reply::withStatus(0x08), 1}}},
         AnswerUnknown,
         AnswerTimeout},
        {"silent", {.packetFaults = {{1, Reply::silence(), 1}}}, AnswerTimeout, AnswerTimeout},
        {"foreign first", {.foreignAnswerFirst = true}, AnswerAck, AnswerAck},
        {"stray real-time", {.strayRealTime = true}, AnswerAck, AnswerAck},
    };
    for (const LoaderView& view : views) {
        // A new bench for each row, so that neither used-up faults nor elapsed time carry over
        // into the next.
        Bench b({.faults = view.faults}, GetParam());
        const BoardIdentity identity = b.identify();
        // These plans leave the erase alone, so it must be acknowledged; otherwise the packet's
        // answer would say nothing about the fault.
        ASSERT_EQ(b.erase(identity, 0x8000, 4), AnswerAck) << view.name;
        const std::uint32_t before = b.bench.clock().milliseconds();
        const AnswerCode answer = b.packet(identity, 0x8000, {1, 2, 3, 4});
        EXPECT_EQ(answer, GetParam() == LinkKind::Midi ? view.midi : view.serial) << view.name;
        // Both results may come only after the full wait. An unknown status does not end it early,
        // as the loader keeps listening for a better answer until the 2000 ms are over.
        if (answer == AnswerTimeout || answer == AnswerUnknown) {
            EXPECT_GE(b.bench.clock().milliseconds() - before, 2000u) << view.name;
        }
    }
}

// Opening succeeds even though the board will stay silent; the missing board shows only when the
// identity request fails.
TEST_P(InProcessLinks, NoIdentityReplyMakesTheRequestFail) {
    InProcessBoard bench({.faults = {.noIdentityReply = true}});
    BoardLink link(bench.systems());
    ASSERT_TRUE(link.Open(selectorFor(GetParam()), boardload::SpeedStandard));
    BoardIdentity identity;
    EXPECT_FALSE(boardload::RequestIdentity(link, identity));
}

// The erase is sent once and waited for twice. With 5000 ms of added delay the first wait of 1000
// ms runs out, and the second, up to 10000 ms, receives the answer to that same erase. A timeout
// therefore must not cancel the erase or lose its answer.
TEST_P(InProcessLinks, SlowEraseOutlastsAShortWaitAndAnswersLater) {
    Bench b({.config = {.eraseMillisPerSector = 100}, .faults = {.slowEraseMillis = 5000}},
            GetParam());
    const BoardIdentity identity = b.identify();
    boardload::SendErase(b.link, identity, 0x8000, 4);
    b.link.SetTimeout(1000);
    EXPECT_EQ(boardload::WaitAnswer(b.link, identity), AnswerTimeout);
    b.link.SetTimeout(10000);
    EXPECT_EQ(boardload::WaitAnswer(b.link, identity), AnswerAck);
}

// A firmware image: "RD", the signature and "V2.07" at byte 32, padded to 64 words.
Bytes firmwareImage() {
    // 128 bytes are 64 words, the length the firmware test erases before it writes this image.
    Bytes image(128, 0);
    image[0] = 'R';
    image[1] = 'D';
    const std::string signature = "TQFIRMWARE";
    // Ten characters from byte 22 end at byte 31, directly before the version at 32. A longer
    // signature would be overwritten by it.
    std::copy(signature.begin(), signature.end(), image.begin() + 22);
    const std::string version = "V2.07";
    std::copy(version.begin(), version.end(), image.begin() + 32);
    return image;
}

// Waits by reading the clock and nothing else. On virtual time these reads must move the clock
// forward, or the loop would never end; the board's due work happens meanwhile.
void waitMs(BoardLink& link, std::uint32_t ms) {
    const std::uint32_t until = link.clock().milliseconds() + ms;
    while (!boardload::deadlinePassed(link.clock().milliseconds(), until)) {
    }
}

// The order matters: the area is erased, the image written and acknowledged, and then the board
// restarts. The identity request sent right after the acknowledgement falls into the 3000 ms
// restart and must fail.
TEST_P(InProcessLinks, FirmwareImageChangesTheReportedVersionAfterTheRestart) {
    Bench b({.config = {.device = 25, .restartMillis = 3000}}, GetParam());
    const BoardIdentity before = b.identify();
    EXPECT_EQ(before.version, 0x312E3035u);
    const Bytes image = firmwareImage();
    EXPECT_EQ(b.erase(before, boardload::FirmwareWriteBase, 64), AnswerAck);
    boardload::SendDataPacket(b.link, before, boardload::FirmwareWriteBase, image, 0, false);
    b.link.SetTimeout(2000);
    EXPECT_EQ(boardload::WaitAnswer(b.link, before), AnswerAck);
    BoardIdentity during;
    EXPECT_FALSE(boardload::RequestIdentity(b.link, during));
    // Twice the restart time, so the board is back whatever the failed request has already used
    // up.
    waitMs(b.link, 6000);
    // The four bytes are the characters "2.07", the image's version without its V. The value
    // before the restart reads "1.05" in the same way.
    EXPECT_EQ(b.identify().version, 0x322E3037u);
}

TEST_P(InProcessLinks, RebootBankSelectionAndNoticeAreRecorded) {
    Bench b({.config = {.restartMillis = 100}}, GetParam());
    boardload::SelectBankProgram(b.link, 0x8305);
    boardload::SendPostIdentifyNotice(b.link, 0);
    // Last: the board does not listen while it restarts.
    b.link.SendLong(boardload::RebootRequest.data(), boardload::RebootRequest.size());
    // Gives the bytes time to reach the board. The record is read directly from the board object,
    // so the restart of 100 ms need not be over.
    waitMs(b.link, 10);
    const auto& record = b.bench.board().record();
    EXPECT_EQ(record.rebootRequests, 1u);
    // ASSERT, because the next check indexes into the vector.
    ASSERT_EQ(record.programSelections.size(), 16u);
    // The fields are channel counted from 0, bank and program: channel 3 gets bank 5 and program
    // 3.
    EXPECT_EQ(record.programSelections[3], (sim::ProgramSelection{3, 5, 3}));
    EXPECT_EQ(record.postIdentifyNotices.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, InProcessLinks, testing::Values(LinkKind::Midi, LinkKind::Serial),
                         [](const testing::TestParamInfo<LinkKind>& param) {
                             // This becomes the last part of the test's name, where GoogleTest
                             // wants letters and digits without spaces.
                             return param.param == LinkKind::Midi ? "Midi" : "Serial";
                         });

TEST(InProcessMidi, ARealisticLinkSpeedTakesVirtualTime) {
    InProcessBoard bench({.midiSpeed = sim::LinkSpeed::midiCable()});
    BoardLink link(bench.systems());
    ASSERT_TRUE(link.Open(boardload::makeMidiSelector(0, 0), 1));
    link.AllocSysExBuffers();
    BoardIdentity identity;
    ASSERT_TRUE(boardload::RequestIdentity(link, identity));
    // Taken before sending, so that the packet's own time on the cable is part of the measurement.
    const std::uint64_t start = bench.simulatedClock()->nowMicros();
    boardload::SendDataPacket(link, identity, 0x8000, Bytes(512, 0x11), 0, false);
    link.SetTimeout(2000);
    // A 256-word packet is 782 bytes: 250 ms at 3125 bytes a second, then the 9-byte answer.
    EXPECT_EQ(boardload::WaitAnswer(link, identity), AnswerAck);
    const std::uint64_t took = bench.simulatedClock()->nowMicros() - start;
    // In microseconds: 782 bytes take 250240 and the 9-byte answer 2880, together 253120. The
    // upper bound leaves about 47 ms for everything else.
    EXPECT_GE(took, 782'000'000u / 3125 + 9'000'000u / 3125);
    EXPECT_LT(took, 300'000u);
}

TEST(InProcessMidi, DevicesAndTheirStates) {
    InProcessBoard bench;
    auto& midi = bench.midi();
    midi.addOtherOutput("Other Synth");
    EXPECT_EQ(midi.outputCount(), 2u);
    EXPECT_EQ(midi.outputName(0), sim::InProcessMidi::BoardDeviceName);
    EXPECT_EQ(midi.outputName(1), "Other Synth");
    // An index past the last device gives an empty name instead of failing.
    EXPECT_EQ(midi.outputName(2), "");

    boardload::InputRing ring;
    auto input = midi.openInput(0, ring);
    ASSERT_TRUE(input);
    EXPECT_FALSE(midi.openInput(0, ring)); // opened by one client at a time
    // Dropping the handle frees the input; without this the next opening would be refused like the
    // one before.
    input.reset();
    EXPECT_TRUE(midi.openInput(0, ring));

    auto output = midi.openOutput(0);
    midi.setPluggedIn(false);
    // The other synth remains. The output opened earlier is still held, but sending through it
    // must now report failure.
    EXPECT_EQ(midi.outputCount(), 1u);
    EXPECT_FALSE(output->sendLong(boardload::IdentityRequest.data(), 6));
}

TEST(InProcessMidi, DeviceVanishesWhileTheBoardRestartsWhenAsked) {
    InProcessBoard bench({.config = {.restartMillis = 3000}, .unplugWhileRestarting = true});
    BoardLink link(bench.systems());
    ASSERT_TRUE(link.Open(boardload::makeMidiSelector(0, 0), 1));
    link.AllocSysExBuffers();
    link.SendLong(boardload::RebootRequest.data(), boardload::RebootRequest.size());
    // Lets the request arrive and the restart begin. No other output was added, so the count falls
    // to zero while the board is away.
    waitMs(link, 10);
    EXPECT_EQ(bench.midi().outputCount(), 0u);
    BoardIdentity identity;
    EXPECT_FALSE(boardload::RequestIdentity(link, identity));
    // Together with the 10 ms and the failed request this exceeds the 3000 ms restart, so the
    // device must be listed again.
    waitMs(link, 3000);
    EXPECT_EQ(bench.midi().outputCount(), 1u);
    // The old link's ports died with the device; a new opening reaches the board again.
    EXPECT_FALSE(boardload::RequestIdentity(link, identity));
    link.Close();
    ASSERT_TRUE(link.Open(boardload::makeMidiSelector(0, 0), 1));
    EXPECT_TRUE(boardload::RequestIdentity(link, identity));
}

TEST(InProcessMidi, RealTimeMode) {
    InProcessBoard bench({.realTime = true});
    // Without a simulated clock the pointer is null, so code that measures virtual time must not
    // run on such a bench. The identity request below waits in real time.
    EXPECT_EQ(bench.simulatedClock(), nullptr);
    BoardLink link(bench.systems());
    ASSERT_TRUE(link.Open(boardload::makeMidiSelector(0, 0), 1));
    link.AllocSysExBuffers();
    BoardIdentity identity;
    EXPECT_TRUE(boardload::RequestIdentity(link, identity));
}

// ---- The serial speed change, as the update procedure does it --------------------------------

bool swapRequest(BoardLink& link) {
    link.SendLong(boardload::BaudSwapRequest.data(), boardload::BaudSwapRequest.size());
    // Collects input for a fixed 200 ms, then reads it in one go, so bytes before the FC do no
    // harm.
    const std::uint32_t until = link.clock().milliseconds() + 200;
    while (!boardload::deadlinePassed(link.clock().milliseconds(), until)) {
    }
    std::array<std::uint8_t, 256> buffer{};
    std::size_t got = 0;
    link.ReadBytes(buffer.data(), buffer.size(), got);
    // FC is the board's consent. The search stops after the bytes actually read; when nothing
    // came, both iterators are equal and the result is false.
    return std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), 0xFC) !=
           buffer.begin() + static_cast<std::ptrdiff_t>(got);
}

TEST(InProcessSerial, BaudSwapThenTheBoardWantsTheLoaderAt115200) {
    // The first round reopens at the fast speed and is understood. The second stays at the old
    // speed although the board has already changed, so its requests go unanswered.
    for (const bool reopenFast : {true, false}) {
        InProcessBoard bench({.config = {.answersBaudSwap = true}, .serialAtLineRate = true});
        BoardLink link(bench.systems());
        ASSERT_TRUE(link.Open(boardload::makeSerialSelector(1), boardload::SpeedStandard));
        ASSERT_TRUE(swapRequest(link));
        // The swap takes effect for the next opening: closing here must not send the board back to
        // the old speed.
        link.Close();
        ASSERT_TRUE(link.Open(boardload::makeSerialSelector(1),
                              reopenFast ? boardload::SpeedFast : boardload::SpeedStandard));
        BoardIdentity identity;
        EXPECT_EQ(boardload::RequestIdentity(link, identity), reopenFast);
        link.Close();
        // After the fast session the board listens at 38400 again.
        ASSERT_TRUE(link.Open(boardload::makeSerialSelector(1), boardload::SpeedStandard));
        // In the second round no fast session has taken place, so the board still waits at 115200
        // and this request fails too.
        EXPECT_EQ(boardload::RequestIdentity(link, identity), reopenFast);
    }
}

// A default board does not answer the swap request. The same open link must go on working, so the
// unanswered request may not disturb what follows.
TEST(InProcessSerial, WithoutAgreementTheLinkStaysAt38400) {
    InProcessBoard bench;
    BoardLink link(bench.systems());
    ASSERT_TRUE(link.Open(boardload::makeSerialSelector(1), boardload::SpeedStandard));
    EXPECT_FALSE(swapRequest(link));
    BoardIdentity identity;
    EXPECT_TRUE(boardload::RequestIdentity(link, identity));
}

TEST(InProcessSerial, OnlyItsOwnPortOnceAtATime) {
    InProcessBoard bench({.serialPort = 3});
    EXPECT_FALSE(bench.serial().open(1));
    // The handle is kept in a variable because the port counts as taken for as long as it lives.
    auto port = bench.serial().open(3);
    ASSERT_TRUE(port);
    EXPECT_FALSE(bench.serial().open(3));
}

} // namespace
