// A real run of `tonquill sim --midi` on the test JACK server: a small RtMidi client finds the
// board's ports by name and does what the loader does.

#include "sim_fixture.h"
#include "sim_process.h"

#include <RtMidi.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace {

using namespace simtest;

const std::string PortName = "Tonquill Sim USB test";

// The index of the first port whose name holds all of the fragments.
template <typename Midi>
int findPort(Midi& midi, const std::string& fragment, const std::string& side) {
    for (unsigned i = 0; i < midi.getPortCount(); ++i) {
        const std::string name = midi.getPortName(i);
        if (name.find(fragment) != std::string::npos && name.find(side) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class MidiClient {
public:
    MidiClient()
        : out(RtMidi::UNIX_JACK, "sim test client out"),
          in(RtMidi::UNIX_JACK, "sim test client in", 1024) {
        in.ignoreTypes(false, false, false);
    }
    bool connect() {
        const int output = findPort(out, PortName, PortName + " in:");
        const int input = findPort(in, PortName, PortName + " out:");
        if (output < 0 || input < 0) {
            return false;
        }
        out.openPort(static_cast<unsigned>(output));
        in.openPort(static_cast<unsigned>(input));
        return true;
    }
    // The first message back. A JACK server under load drops the events of a cycle that a
    // client did not finish in time, so a message without an answer is sent again, as often
    // as a board may see a packet repeated.
    Bytes exchange(const Bytes& message) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Bytes bytes = message;
            out.sendMessage(&bytes);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            Bytes reply;
            while (std::chrono::steady_clock::now() < deadline) {
                in.getMessage(&reply);
                if (!reply.empty()) {
                    return reply;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return {};
    }

private:
    RtMidiOut out;
    RtMidiIn in;
};

TEST(SimJackProcess, IdentifyEraseAndWriteOverJack) {
    const auto image = std::filesystem::temp_directory_path() /
                       ("sim_jack_" + std::to_string(::getpid()) + ".txt");
    SimProcess sim({"sim", "--midi", PortName, "--code", "0x05", "--device", "25", "--model", "36",
                    "--version", "2.01", "--memory-image", image.string(), "--memory-format",
                    "listing"});
    ASSERT_NE(sim.lineStartingWith("MIDI ports: "), "") << sim.all;

    MidiClient client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.exchange(
                  Bytes(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end())),
              (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00, 0x05, 25, 36, '2', '.',
                     '0', '1', 0xF7}));
    const boardload::BoardIdentity board{0x05, 25, 36, 0x322E3031};
    EXPECT_EQ(client.exchange(eraseCommand(board, 0x8000, 2)),
              answerBytes(board, boardload::StatusAck));
    // A full 256-word packet goes through as one message.
    EXPECT_EQ(client.exchange(dataPacket(board, 0x8000, countingWords(256, 0x100))),
              answerBytes(board, boardload::StatusAck));

    EXPECT_EQ(sim.interrupt(), 0) << sim.all;
    std::ifstream in(image);
    const std::string listing{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(listing.rfind("# 256 words written\n0x00008000: 0100 0101 0102", 0), 0u) << listing;
    std::filesystem::remove(image);
}

} // namespace
