/*
 * Drives a BoardLink over fake MIDI and serial systems and checks what reaches them. A selector
 * number given to Open picks the kind of link and its ports; sends, reads and Close then go to
 * that system, and the fakes record the events and bytes in order. Time comes from a simulated
 * clock, so a read that waits takes no real time. Bytes delivered by the fake MIDI input pass
 * through the link's ring before ReadBytes returns them, while serial reads take them from the
 * port. The last tests check the selector and message length helpers by themselves.
 */
#include "boardload/link.h"
#include "boardload/text_format.h"
#include "testing/fake_systems.h"

#include <array>
#include <gtest/gtest.h>

namespace boardload {
namespace {

using test::Bytes;

// The link is built from systems, and systems from the fakes, so the members must stay in this
// order. They are destroyed in reverse, which lets an open link close its ports while the fakes
// still exist.
class LinkTest : public testing::Test {
protected:
    LinkTest() {
        midi.outputs = {"Out A", "Out B", "Board OUT", "Out D"};
        midi.inputs = {"In A", "In B", "In C", "Board IN"};
        // Naming an entry is enough to create it. Ports 1, 2 and 10 exist; a test that needs a
        // missing port uses 3.
        for (unsigned port : {1u, 2u, 10u})
            serial.ports[port];
    }

    test::FakeMidiSystem midi;
    test::FakeSerialSystem serial;
    SimulatedClock clock;
    test::RecordingHost host;
    LinkSystems systems{midi, serial, clock, &host};
    BoardLink link{systems};
};

// ---- Opening ---------------------------------------------------------------------------------

TEST_F(LinkTest, MidiSelectorOpensItsOutputAndInput) {
    // Read from the right, the selector's lowest digit 1 means MIDI, the next two digits give
    // output 2, and the digits from bit 12 up give input 3.
    ASSERT_TRUE(link.Open(0x00003021, 1));
    EXPECT_EQ(midi.events, (std::vector<std::string>{"open out 2", "open in 3"}));
    EXPECT_EQ(link.DeviceName(), "Board OUT");
    EXPECT_EQ(link.InputName(), "Board IN");
    EXPECT_EQ(link.kind(), LinkKind::Midi);
    link.Close();
    EXPECT_EQ(link.DeviceName(), "");
    // The output closes first so that what it still holds goes out before input stops.
    EXPECT_EQ(midi.events[2], "close out 2");
    EXPECT_EQ(midi.events[3], "close in 3");
}

// An empty list of speeds means that the port must be opened without being configured.
struct SerialOpenCase {
    std::uint32_t selector;
    std::uint16_t speed;
    const char* name;
    std::vector<SerialSpeed> configured;
};

class SerialOpenTest : public LinkTest, public testing::WithParamInterface<SerialOpenCase> {};

TEST_P(SerialOpenTest, NamesThePortAndConfiguresBySpeedWord) {
    const SerialOpenCase& c = GetParam();
    ASSERT_TRUE(link.Open(c.selector, c.speed));
    EXPECT_EQ(link.DeviceName(), c.name);
    EXPECT_EQ(serial.ports[selectorOutput(c.selector)].configured, c.configured);
}

// Speed 0 leaves the port's settings alone, 1 to 255 gives 38400 baud, and 256 and up gives
// 115200. The port number is in bits 4 to 11, so 0xA2 is COM10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialOpenTest,
    testing::Values(SerialOpenCase{0x12, 0, "COM1", {}}, SerialOpenCase{0xA2, 0, "COM10", {}},
                    SerialOpenCase{0x12, 1, "COM1", {SerialSpeed::Baud38400}},
                    SerialOpenCase{0x12, 255, "COM1", {SerialSpeed::Baud38400}},
                    SerialOpenCase{0x12, 256, "COM1", {SerialSpeed::Baud115200}},
                    // Bits 12 and up mean nothing to a serial link.
                    SerialOpenCase{0xFFF022, 0xFFFF, "COM2", {SerialSpeed::Baud115200}}),
    [](const testing::TestParamInfo<SerialOpenCase>& param) {
        // Several cases share the selector 0x12; the speed keeps their names apart.
        return format("selector_%X_speed_%u", param.param.selector, unsigned{param.param.speed});
    });

TEST_F(LinkTest, MissingOrUnconfigurablePortsFailAndLeaveNothingOpen) {
    EXPECT_FALSE(link.Open(makeSerialSelector(3), 1));
    // This port opens but refuses its settings, so Open has to close it again before it fails.
    serial.ports[2].failConfigure = true;
    EXPECT_FALSE(link.Open(makeSerialSelector(2), 1));
    EXPECT_FALSE(serial.ports[2].isOpen);
    EXPECT_FALSE(link.isOpen());
    // The port still refuses its settings, but with speed 0 nobody asks it to take any.
    EXPECT_TRUE(link.Open(makeSerialSelector(2), 0)); // probing does not touch the settings
}

TEST_F(LinkTest, BusyInputClosesTheOutputAgainAndALaterOpenSucceeds) {
    midi.busyInputs = {3};
    // The output opens first. When the input then fails, the output must be given back, or the
    // device would stay in use and the later Open could fail.
    EXPECT_FALSE(link.Open(0x00003021, 1));
    EXPECT_EQ(midi.events, (std::vector<std::string>{"open out 2", "close out 2"}));
    link.Close(); // harmless after a failed open
    midi.busyInputs.clear();
    EXPECT_TRUE(link.Open(0x00003021, 1));
}

TEST_F(LinkTest, OtherKindOpensNothingAndNeitherSendsNorReads) {
    // The lowest digit is 0, neither MIDI nor serial. Open still reports success, so a caller
    // learns only from kind() or from failing sends that there is no device.
    ASSERT_TRUE(link.Open(0x00003020, 1));
    EXPECT_TRUE(midi.events.empty());
    const std::array<std::uint8_t, 3> bytes = {0xB0, 0x66, 0x7E};
    EXPECT_FALSE(link.SendLong(bytes.data(), bytes.size()));
    EXPECT_FALSE(link.SendShort(bytes.data(), bytes.size()));
    std::array<std::uint8_t, 4> in{};
    // Starts at a value other than zero to show that a failed read sets the count too.
    std::size_t got = 7;
    EXPECT_FALSE(link.ReadBytes(in.data(), in.size(), got));
    EXPECT_EQ(got, 0u);
}

TEST_F(LinkTest, DestroyingAnOpenLinkClosesIt) {
    {
        BoardLink scoped(systems);
        ASSERT_TRUE(scoped.Open(makeSerialSelector(1), 1));
        // The buffers are left allocated, so the destructor meets a link that is both open and
        // holding them.
        scoped.AllocSysExBuffers();
    }
    EXPECT_FALSE(serial.ports[1].isOpen);
    EXPECT_EQ(serial.ports[1].drains, 1);
}

// ---- Sending ---------------------------------------------------------------------------------

TEST_F(LinkTest, MidiLongSendsNeedTheBuffersAndFitInThem) {
    ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
    // Exactly the buffer's size, the longest message that is accepted; the one below is a byte
    // longer and refused.
    const Bytes message(SysExBufferSize, 0x11);
    EXPECT_FALSE(link.SendLong(message.data(), message.size()));
    ASSERT_TRUE(link.AllocSysExBuffers());
    EXPECT_TRUE(link.SendLong(message.data(), message.size()));
    const Bytes tooLong(SysExBufferSize + 1, 0x11);
    EXPECT_FALSE(link.SendLong(tooLong.data(), tooLong.size()));
    // The refused sends never reached the output.
    ASSERT_EQ(midi.sentLong.size(), 1u);
    EXPECT_EQ(midi.sentLong[0], message);
    midi.sendsFail = true;
    EXPECT_FALSE(link.SendLong(message.data(), message.size()));
    link.FreeSysExBuffers();
    EXPECT_FALSE(link.hasSysExBuffers());
}

TEST_F(LinkTest, ShortSendsPackTheFirstByteLowest) {
    ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
    // 0xC3 goes into the low byte and 0x05 into the next: 0x000005C3. The packed word has room for
    // four bytes, so a length of 5 is refused, and so is 0.
    const std::array<std::uint8_t, 5> bytes = {0xC3, 0x05, 0x00, 0x00, 0x00};
    EXPECT_TRUE(link.SendShort(bytes.data(), 2));
    EXPECT_FALSE(link.SendShort(bytes.data(), 0));
    EXPECT_FALSE(link.SendShort(bytes.data(), 5));
    EXPECT_EQ(midi.sentShort, (std::vector<std::uint32_t>{0x000005C3}));
}

TEST_F(LinkTest, SerialSendsAreOnePortWriteEach) {
    ASSERT_TRUE(link.Open(makeSerialSelector(1), 1));
    const std::array<std::uint8_t, 3> bytes = {0xB0, 0x66, 0x7E};
    EXPECT_TRUE(link.SendLong(bytes.data(), bytes.size())); // no buffers needed on serial
    // On serial a short message is not packed: its bytes go out in order, right after those of the
    // long one.
    EXPECT_TRUE(link.SendShort(bytes.data(), 2));
    EXPECT_EQ(serial.ports[1].written, (Bytes{0xB0, 0x66, 0x7E, 0xB0, 0x66}));
}

TEST_F(LinkTest, ClosedLinkSendsAndReadsNothing) {
    const std::array<std::uint8_t, 2> bytes = {0xC3, 0x05};
    EXPECT_FALSE(link.SendLong(bytes.data(), bytes.size()));
    EXPECT_FALSE(link.SendShort(bytes.data(), bytes.size()));
    std::size_t got = 0;
    std::array<std::uint8_t, 2> in{};
    EXPECT_FALSE(link.ReadBytes(in.data(), in.size(), got));
}

// ---- Receiving -------------------------------------------------------------------------------

TEST_F(LinkTest, TimeoutIsSetOnlyWhileOpen) {
    ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
    link.SetTimeout(250);
    link.Close();
    // Ignored, as the link is closed; the 250 set earlier outlives Close.
    link.SetTimeout(1000);
    EXPECT_EQ(link.timeoutMs(), 250);
}

TEST_F(LinkTest, MidiReadsWaitForBytesUntilTheDeadline) {
    ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
    link.SetTimeout(100);
    // Due 50 ms from now, inside the 100 ms timeout. It runs while ReadBytes polls the simulated
    // clock.
    clock.after(50'000, [this] { midi.deliverLong({0xF0, 0x01, 0x02}); });
    std::array<std::uint8_t, 5> in{};
    std::size_t got = 0;
    EXPECT_TRUE(link.ReadBytes(in.data(), 3, got));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(in[2], 0x02);

    // One byte of the two asked for. The read fails at its deadline but still hands over that byte
    // and counts it.
    midi.deliverLong({0x03});
    const std::uint64_t before = clock.nowMicros();
    EXPECT_FALSE(link.ReadBytes(in.data(), 2, got));
    EXPECT_EQ(got, 1u);
    EXPECT_GE(clock.nowMicros() - before, 100'000u);
}

TEST_F(LinkTest, MidiInputKeepsStatusBytesAndDropsWhatFindsTheRingFull) {
    ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
    midi.deliverShort(0x00403CB0); // a control change reaches the ring as B0 alone
    midi.deliverShort(0x000000FE);
    EXPECT_EQ(link.InputAvailable(), 2u);
    // Two bytes are waiting already, so 61 of these 70 fit and the rest are dropped.
    midi.deliverLong(Bytes(70, 0x55));
    EXPECT_EQ(link.InputAvailable(), 63u);
    link.DiscardInput();
    EXPECT_EQ(link.InputAvailable(), 0u);
}

TEST_F(LinkTest, OpeningStartsWithAnEmptyRing) {
    ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
    // Left unread, these bytes would look like the start of an answer on the next link.
    midi.deliverLong({0xF0, 0xF7});
    link.Close();
    ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), 1));
    EXPECT_EQ(link.InputAvailable(), 0u);
}

TEST_F(LinkTest, SerialReadsAndDiscardDrainsOutputKeepingInput) {
    ASSERT_TRUE(link.Open(makeSerialSelector(1), 1));
    serial.ports[1].incoming = {0xFC, 0x01};
    // On serial this waits for the output to go out and keeps the input, unlike on MIDI, where it
    // empties the ring.
    link.DiscardInput();
    EXPECT_EQ(serial.ports[1].drains, 1);
    std::array<std::uint8_t, 4> in{};
    std::size_t got = 0;
    // A serial read succeeds with two of the four bytes asked for, so a caller must look at the
    // count.
    EXPECT_TRUE(link.ReadBytes(in.data(), in.size(), got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(in[0], 0xFC);
}

TEST_F(LinkTest, SerialCloseDrainsBeforeClosing) {
    ASSERT_TRUE(link.Open(makeSerialSelector(10), 1));
    link.Close();
    EXPECT_EQ(serial.events,
              (std::vector<std::string>{"open COM10", "drain COM10", "close COM10"}));
}

TEST(SelectorTest, DecodesKindAndIndices) {
    EXPECT_EQ(linkKindOf(0x00003021), LinkKind::Midi);
    EXPECT_EQ(linkKindOf(0xA2), LinkKind::Serial);
    EXPECT_EQ(linkKindOf(0x13), LinkKind::None);
    EXPECT_EQ(selectorOutput(0x00003021), 2u);
    EXPECT_EQ(selectorInput(0x00003021), 3u);
    // The inverse of decoding: 1, plus 2 shifted by 4 bits, plus 3 shifted by 12.
    EXPECT_EQ(makeMidiSelector(2, 3), 0x00003021u);
    EXPECT_EQ(makeSerialSelector(10), 0xA2u);
}

// Below 0xF0 the low digit is the channel and does not affect the length. 0x40 has its top bit
// clear, so it is a data byte and starts no message: length 0.
TEST(SelectorTest, ShortMessageLengthFollowsTheStatusByte) {
    EXPECT_EQ(shortMessageLength(0xB0), 3u);
    EXPECT_EQ(shortMessageLength(0xC3), 2u);
    EXPECT_EQ(shortMessageLength(0xD0), 2u);
    EXPECT_EQ(shortMessageLength(0xF3), 2u);
    EXPECT_EQ(shortMessageLength(0xFE), 1u);
    EXPECT_EQ(shortMessageLength(0x40), 0u);
}

} // namespace
} // namespace boardload
