// The RtMidi adapter and BoardLink when what they talk through goes away under an open link: the
// board's ports vanish (a USB MIDI interface unplugged), or the JACK server stops.
#include "boardload/protocol.h"
#include "platform/midi_rtmidi.h"
#include "testing/dead_link.h"
#include "tests/platform/port_index.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace boardload {
namespace {

using platform::RtMidiSystem;

// A board that never answers: two virtual ports and nothing behind them.
struct SilentBoard final : MidiInputSink {
    explicit SilentBoard(RtMidiSystem& midi) {
        out = midi.openVirtualOutput("Vanishing-out", "port");
        in = midi.openVirtualInput("Vanishing-in", "port", *this);
    }
    void onShortMessage(std::uint32_t) override {}
    void onLongMessage(const std::uint8_t*, std::size_t) override {}
    std::unique_ptr<MidiOutputPort> out;
    std::unique_ptr<MidiInputPort> in;
};

struct NoSerial final : SerialSystem {
    std::unique_ptr<SerialPort> open(unsigned) override { return nullptr; }
};

// Opens a link to the board's ports on the server the environment names.
class LinkToBoard {
public:
    LinkToBoard() {
        if (midi.backend() == RtMidiSystem::Backend::None || !board->out || !board->in)
            return;
        const int output = indexOf(
            midi.outputCount(), [this](unsigned i) { return midi.outputName(i); }, "Vanishing-in");
        const int input = indexOf(
            midi.inputCount(), [this](unsigned i) { return midi.inputName(i); }, "Vanishing-out");
        if (output >= 0 && input >= 0)
            opened = link.Open(makeMidiSelector(static_cast<unsigned>(output),
                                                static_cast<unsigned>(input)),
                               SpeedStandard) &&
                     link.AllocSysExBuffers();
    }

    // After the loss: waits end at their deadlines, sends tell, Close returns.
    void expectEveryOperationEnds() {
        boardload::testing::expectEveryOperationEndsOnADeadLink(link);
    }

    RtMidiSystem boardMidi{"Tonquill vanishing board"};
    std::unique_ptr<SilentBoard> board = std::make_unique<SilentBoard>(boardMidi);
    RtMidiSystem midi{"Tonquill loader"};
    SteadyClock clock;
    NoSerial serial;
    LinkSystems systems{midi, serial, clock, nullptr};
    BoardLink link{systems};
    bool opened = false;
};

TEST(MidiLossTest, BoardPortsVanishingUnderAnOpenLink) {
    LinkToBoard session;
    ASSERT_TRUE(session.opened) << session.midi.lastError();
    session.board.reset();
    session.expectEveryOperationEnds();
}

// A JACK server of this test's own, so that stopping it disturbs no other test.
class OwnJackServer {
public:
    OwnJackServer() : name("tonquill-loss-" + std::to_string(::getpid())) {
        if (const char* previous = std::getenv("JACK_DEFAULT_SERVER"))
            saved = previous;
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        start();
    }
    ~OwnJackServer() {
        stop();
        if (saved)
            ::setenv("JACK_DEFAULT_SERVER", saved->c_str(), 1);
        else
            ::unsetenv("JACK_DEFAULT_SERVER");
    }
    void start() {
        std::vector<std::string> args = {"jackd", "-r", "-n",    name, "-d",
                                         "dummy", "-r", "48000", "-p", "1024"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid, "jackd", nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
    }
    void stop() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    bool started() const { return pid > 0; }

private:
    std::string name;
    std::optional<std::string> saved;
    pid_t pid = -1;
};

// A link to the board once the server just started answers; null after ten seconds.
std::unique_ptr<LinkToBoard> linkOnceTheServerAnswers() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto session = std::make_unique<LinkToBoard>();
        if (session->opened)
            return session;
        ::usleep(100'000);
    }
    return nullptr;
}

// The user's way out: the server is started again and the same devices open once more. The
// board's clients, of the same dead server, close only after the loader has asked it again.
TEST(MidiLossTest, ServerStoppingUnderAnOpenLink) {
    OwnJackServer server;
    ASSERT_TRUE(server.started());
    std::unique_ptr<LinkToBoard> session = linkOnceTheServerAnswers();
    ASSERT_TRUE(session);
    server.stop();
    session->expectEveryOperationEnds();
    // A Refresh finds no devices, and the old choice no longer opens.
    EXPECT_EQ(session->midi.inputCount(), 0u);
    EXPECT_EQ(session->midi.outputCount(), 0u);
    EXPECT_FALSE(session->link.Open(makeMidiSelector(0, 0), SpeedStandard));
    session->board.reset();
    session.reset();

    server.start();
    ASSERT_TRUE(server.started());
    EXPECT_TRUE(linkOnceTheServerAnswers());
}

} // namespace
} // namespace boardload
