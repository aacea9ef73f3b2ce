// A real run of `tonquill sim --serial`: the loader's own link over the termios adapter, on the
// printed pseudo-terminal, does what an update does, speed change included.

#include "platform/midi_rtmidi.h"
#include "platform/serial_posix.h"
#include "testing/sim_fixture.h"
#include "tests/sim/sim_process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace simtest;
using boardload::BoardIdentity;
using boardload::BoardLink;

// Each opening of the link goes by this selector, so its number must match the one the printed
// path is registered under.
constexpr std::uint32_t Port1 = boardload::makeSerialSelector(1);

// Spins until the link's own clock has passed the deadline. This needs a clock that runs by
// itself, as the SteadyClock here does; one that has to be advanced would never let the loop end.
void waitMs(BoardLink& link, std::uint32_t ms) {
    const std::uint32_t until = link.clock().milliseconds() + ms;
    while (!boardload::deadlinePassed(link.clock().milliseconds(), until)) {
    }
}

// One sending and one wait of up to 2 s, with no repeat, so that a refusal comes back to the test
// as it is.
boardload::AnswerCode sendPacket(BoardLink& link, const BoardIdentity& board, std::uint32_t address,
                                 const Bytes& wordBytes) {
    boardload::SendDataPacket(link, board, address, wordBytes, 0, false);
    link.SetTimeout(2000);
    return boardload::WaitAnswer(link, board);
}

TEST(SimSerialProcess, IdentifySwapSpeedWriteAndKeepTheImage) {
    const auto image = std::filesystem::temp_directory_path() /
                       ("sim_serial_" + std::to_string(::getpid()) + ".bin");
    SimProcess sim({"sim", "--serial", "--baud-swap", "--code", "0x87", "--device", "5", "--model",
                    "7", "--version", "1.05", "--nack-packet", "2", "--memory-image",
                    image.string()});
    // Also holds the test until the child has its port; before that there is no path to register.
    const std::string path = sim.lineStartingWith("serial port: ");
    ASSERT_FALSE(path.empty()) << sim.all;

    platform::PosixSerialSystem serial;
    serial.registerPort(1, path);
    platform::RtMidiSystem midi;
    boardload::SteadyClock clock;
    BoardLink link({midi, serial, clock});
    // The version is its text as four ASCII bytes, first character highest: 1.05 becomes 31 2E 30
    // 35.
    const BoardIdentity expected{0x87, 5, 7, 0x312E3035};

    ASSERT_TRUE(link.Open(Port1, boardload::SpeedStandard));
    BoardIdentity board;
    ASSERT_TRUE(boardload::RequestIdentity(link, board));
    EXPECT_EQ(board, expected);
    link.SendLong(boardload::BaudSwapRequest.data(), boardload::BaudSwapRequest.size());
    link.SetTimeout(200);
    waitMs(link, 200);
    // Room for far more than the one byte expected, so that anything sent besides FC shows in the
    // comparison.
    std::array<std::uint8_t, 256> read{};
    std::size_t got = 0;
    link.ReadBytes(read.data(), read.size(), got);
    ASSERT_EQ(Bytes(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(got)), Bytes{0xFC});
    link.Close();

    ASSERT_TRUE(link.Open(Port1, boardload::SpeedFast));
    ASSERT_TRUE(boardload::RequestIdentity(link, board));
    // Addresses count words: the four bytes at 0x8000 are two words, so the second packet starts
    // at 0x8002.
    boardload::SendErase(link, board, 0x8000, 4);
    link.SetTimeout(2000);
    EXPECT_EQ(boardload::WaitAnswer(link, board), boardload::AnswerAck);
    EXPECT_EQ(sendPacket(link, board, 0x8000, {0x34, 0x12, 0xCD, 0xAB}), boardload::AnswerAck);
    const Bytes second = {0x02, 0x01, 0x04, 0x03};
    // The option --nack-packet 2 refuses this sending; the same bytes sent again are accepted.
    EXPECT_EQ(sendPacket(link, board, 0x8002, second), boardload::AnswerNack);
    EXPECT_EQ(sendPacket(link, board, 0x8002, second), boardload::AnswerAck);
    link.Close();
    // A loader back at 38400 has ended the fast session: the board follows it.
    ASSERT_TRUE(link.Open(Port1, boardload::SpeedStandard));
    EXPECT_TRUE(boardload::RequestIdentity(link, board));
    link.Close();

    // The three identity requests are one for each opening; the three packets are the first, the
    // refused second and its repeat.
    EXPECT_EQ(sim.interrupt(), 0) << sim.all;
    // One of a kind is counted in the singular.
    EXPECT_NE(sim.all.find("stopped: 3 identity requests, 1 erasure, 3 packets, 0 messages "
                           "ignored\n"),
              std::string::npos)
        << sim.all;
    EXPECT_NE(sim.all.find("memory image: 4 words"), std::string::npos) << sim.all;
    EXPECT_EQ(takeFile(image), std::string("\x34\x12\xCD\xAB\x02\x01\x04\x03", 8));
}

TEST(SimSerialProcess, BadOptionsAreRefused) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sim", "--serial", "--code", "0x50"},
          std::vector<std::string>{"sim", "--serial", "--version", "1.5"},
          std::vector<std::string>{"sim", "--serial", "--status-packet", "3"}}) {
        SimProcess sim(args);
        // Index 3 is the refused value in each row. A child that took it and ran on would give -1
        // after 10 s.
        EXPECT_EQ(sim.waitForExit(), 1) << args[3];
    }
}

} // namespace
