// The board on a raw MIDI device, here a raw pseudo-terminal standing in for one: the loader's
// byte stream, however it is cut, reaches the board as messages, and the board's messages come
// back whole; a device that hangs up ends the line, one never drained stops nothing.

#include "sim/raw_midi_line.h"
#include "testing/sim_fixture.h"
#include "tests/sim/raw_device_stand_in.h"

#include <gtest/gtest.h>

namespace {

using namespace simtest;

TEST(RawMidiLine, DevicePathOfNames) {
    const std::vector<std::pair<std::string, std::string>> good = {
        {"hw:0,0", "/dev/snd/midiC0D0"},
        {"hw:1,0", "/dev/snd/midiC1D0"},
        {"hw:2", "/dev/snd/midiC2D0"},
        {"hw:3,12", "/dev/snd/midiC3D12"},
        {"/dev/snd/midiC0D0", "/dev/snd/midiC0D0"},
        {"/dev/pts/4", "/dev/pts/4"},
    };
    for (const auto& [name, expected] : good) {
        std::string path;
        std::string error;
        EXPECT_TRUE(sim::RawMidiLine::devicePath(name, path, error)) << name << ": " << error;
        EXPECT_EQ(path, expected) << name;
    }
    for (const std::string name :
         {"hw:x", "hw:0,0,0", "hw:", "hw:,0", "hw:0,", "hw:-1", "hw:+1", "hw:0 ", "hw:1,x", ""}) {
        std::string path;
        std::string error;
        EXPECT_FALSE(sim::RawMidiLine::devicePath(name, path, error)) << name;
        EXPECT_NE(error.find("\"" + name + "\" is no raw MIDI device"), std::string::npos) << error;
    }
}

// A board on the stand-in, on virtual time; each piece is read as the event loop would read it.
struct BoardOnStandIn {
    explicit BoardOnStandIn(sim::FaultPlan faults = {})
        : board({}, std::move(faults), timeline), identity(identityOf(board.config())) {
        std::string error;
        line = sim::RawMidiLine::open(board, device.path(), error);
        EXPECT_NE(line, nullptr) << error;
    }

    // Each piece arrives in a read of its own; then a second of virtual time passes.
    void deliver(const std::vector<Bytes>& pieces) {
        for (const Bytes& piece : pieces) {
            ASSERT_TRUE(device.write(piece));
            pollfd readable{line->descriptor(), POLLIN, 0};
            ASSERT_EQ(::poll(&readable, 1, 2000), 1);
            std::string error;
            ASSERT_TRUE(line->onReadable(error)) << error;
        }
        clock.advance(1'000'000);
    }

    RawDeviceStandIn device;
    boardload::SimulatedClock clock;
    sim::VirtualTimeline timeline{clock};
    sim::SimBoard board;
    boardload::BoardIdentity identity;
    std::unique_ptr<sim::RawMidiLine> line;
};

TEST(RawMidiLine, MessagesInPiecesWithRealTimeBytesAreAnswered) {
    BoardOnStandIn on;
    ASSERT_NE(on.line, nullptr);
    const Bytes request(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end());
    on.deliver(piecesWithRealTime(request, 2));
    EXPECT_EQ(on.device.readThroughSysExEnd(), identityReplyBytes(on.identity));

    on.deliver({eraseCommand(on.identity, 0x8000, 3 * 128)});
    EXPECT_EQ(on.device.readThroughSysExEnd(), answerBytes(on.identity, 0x05));
    const auto words = countingWords(128, 0x1200);
    const std::vector<std::pair<std::size_t, std::uint32_t>> piecesAndAddresses = {
        {1, 0x8000}, {7, 0x8080}, {100, 0x8100}};
    for (const auto& [size, address] : piecesAndAddresses) {
        SCOPED_TRACE(size);
        on.deliver(piecesWithRealTime(dataPacket(on.identity, address, words), size));
        EXPECT_EQ(on.device.readThroughSysExEnd(), answerBytes(on.identity, 0x05));
        EXPECT_EQ(on.board.memory().wordAt(address), words.front());
        EXPECT_EQ(on.board.memory().wordAt(address + 127), words.back());
    }
    EXPECT_EQ(on.board.memory().writtenCount(), 3u * 128);
    EXPECT_TRUE(on.board.record().ignored.empty());
}

TEST(RawMidiLine, ControlAndProgramChangesWithRunningStatus) {
    BoardOnStandIn on;
    ASSERT_NE(on.line, nullptr);
    // Bank 2 then 3 on channel 2 and two programs, the status byte given once each.
    on.deliver({{0xB1, 0x00}, {0x02, 0x00, 0x03}, {0xC1, 0x05, 0xF8, 0x06}});
    // The reboot request as three control changes under one status byte.
    on.deliver({{0xB0, 0x63, 0x37, 0x62}, {0xFE, 0x52, 0x06, 0x23}});
    EXPECT_EQ(on.board.record().programSelections,
              (std::vector<sim::ProgramSelection>{{1, 3, 5}, {1, 3, 6}}));
    EXPECT_EQ(on.board.record().rebootRequests, 1u);
    EXPECT_TRUE(on.board.record().ignored.empty());
}

TEST(RawMidiLine, StrayRealTimeOfTheFaultPlanGoesOutAroundWholeAnswers) {
    BoardOnStandIn on(sim::FaultPlan{.strayRealTime = true});
    ASSERT_NE(on.line, nullptr);
    on.deliver({eraseCommand(on.identity, 0x8000, 256)});
    Bytes expected = {0xFE, 0xF8};
    const Bytes answer = answerBytes(on.identity, 0x05);
    expected.insert(expected.end(), answer.begin(), answer.end());
    EXPECT_EQ(on.device.readThroughSysExEnd(), expected);
}

TEST(RawMidiLine, AHangUpEndsTheLine) {
    BoardOnStandIn on;
    ASSERT_NE(on.line, nullptr);
    on.device.hangUp();
    pollfd readable{on.line->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 2000), 1);
    std::string error;
    EXPECT_FALSE(on.line->onReadable(error));
    EXPECT_EQ(error, "the device hung up");
}

TEST(RawMidiLine, ADeviceNobodyDrainsCostsTheMessageNotTheBoard) {
    BoardOnStandIn on;
    ASSERT_NE(on.line, nullptr);
    const auto start = std::chrono::steady_clock::now();
    // Far more than a pseudo-terminal holds while the loader's side reads nothing.
    on.line->send(Bytes(4 << 20, 0x7F));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
