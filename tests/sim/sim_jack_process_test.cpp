// A real run of `tonquill sim --midi` on the test JACK server: the loader's own link over the
// RtMidi adapter finds the board's ports by name and does what an update does.

#include "platform/midi_rtmidi.h"
#include "platform/serial_posix.h"
#include "testing/sim_fixture.h"
#include "tests/sim/sim_process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace simtest;
using boardload::AnswerCode;
using boardload::BoardIdentity;
using boardload::BoardLink;

const std::string PortName = "Tonquill Sim USB test";

// The index of the first listed device whose name holds the fragment, or -1.
int findDevice(unsigned count, const std::function<std::string(unsigned)>& name,
               const std::string& fragment) {
    for (unsigned i = 0; i < count; ++i) {
        if (name(i).find(fragment) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A JACK server under load may drop the events of a cycle that a client did not finish in
// time, so a message that got no answer at all is sent again.
AnswerCode answered(BoardLink& link, const BoardIdentity& board,
                    const std::function<void()>& send) {
    AnswerCode answer = boardload::AnswerTimeout;
    for (int attempt = 0; attempt < 3 && answer == boardload::AnswerTimeout; ++attempt) {
        send();
        link.SetTimeout(2000);
        answer = boardload::WaitAnswer(link, board);
    }
    return answer;
}

TEST(SimJackProcess, IdentifyEraseAndWriteOverJack) {
    const auto image = std::filesystem::temp_directory_path() /
                       ("sim_jack_" + std::to_string(::getpid()) + ".txt");
    SimProcess sim({"sim", "--midi", PortName, "--code", "0x05", "--device", "25", "--model", "36",
                    "--version", "2.01", "--memory-image", image.string(), "--memory-format",
                    "listing"});
    ASSERT_NE(sim.lineStartingWith("MIDI ports: "), "") << sim.all;

    platform::RtMidiSystem midi("sim test client");
    ASSERT_EQ(midi.backend(), platform::RtMidiSystem::Backend::Jack);
    platform::PosixSerialSystem serial;
    boardload::SteadyClock clock;
    const int output = findDevice(
        midi.outputCount(), [&](unsigned i) { return midi.outputName(i); }, PortName + " in");
    const int input = findDevice(
        midi.inputCount(), [&](unsigned i) { return midi.inputName(i); }, PortName + " out");
    ASSERT_GE(output, 0);
    ASSERT_GE(input, 0);

    BoardLink link({midi, serial, clock});
    ASSERT_TRUE(link.Open(
        boardload::makeMidiSelector(static_cast<unsigned>(output), static_cast<unsigned>(input)),
        boardload::SpeedStandard));
    link.AllocSysExBuffers();
    BoardIdentity board;
    bool identified = false;
    for (int attempt = 0; attempt < 3 && !identified; ++attempt) {
        identified = boardload::RequestIdentity(link, board);
    }
    ASSERT_TRUE(identified);
    EXPECT_EQ(board, (BoardIdentity{0x05, 25, 36, 0x322E3031}));
    EXPECT_EQ(answered(link, board, [&] { boardload::SendErase(link, board, 0x8000, 256); }),
              boardload::AnswerAck);
    // A full 256-word packet goes through as one message.
    Bytes words;
    for (const std::uint16_t word : countingWords(256, 0x100)) {
        words.push_back(static_cast<std::uint8_t>(word & 0xFF));
        words.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    EXPECT_EQ(answered(link, board,
                       [&] { boardload::SendDataPacket(link, board, 0x8000, words, 0, false); }),
              boardload::AnswerAck);
    link.FreeSysExBuffers();
    link.Close();

    EXPECT_EQ(sim.interrupt(), 0) << sim.all;
    const std::string listing = takeFile(image);
    EXPECT_EQ(listing.rfind("# 256 words written\n0x00008000: 0100 0101 0102", 0), 0u) << listing;
}

} // namespace
