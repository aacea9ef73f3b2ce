// The RtMidi adapter and BoardLink against a tiny board on JACK virtual ports.
#include "boardload/protocol.h"
#include "platform/midi_rtmidi.h"
#include "platform/reply_grace.h"
#include "tests/platform/port_index.h"

#include <chrono>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace boardload {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::RtMidiSystem;

const Bytes Reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                     0x47, 0x05, 0x07, 0x31, 0x2E, 0x30, 0x35, 0xF7};

// Answers on its virtual output what reaches its virtual input, on the JACK thread.
class JackBoard final : public MidiInputSink {
public:
    explicit JackBoard(RtMidiSystem& midi) {
        out = midi.openVirtualOutput("SimBoard-out", "port");
        in = midi.openVirtualInput("SimBoard-in", "port", *this);
    }
    bool ready() const { return in && out; }

    void onShortMessage(std::uint32_t packed) override {
        std::lock_guard lock(mutex);
        shorts.push_back(packed);
    }
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        const Bytes message(bytes, bytes + count);
        {
            std::lock_guard lock(mutex);
            longs.push_back(message);
        }
        if (message == Bytes(IdentityRequest.begin(), IdentityRequest.end())) {
            out->sendLong(Reply.data(), Reply.size());
        } else if (message.size() >= 14 && message[7] == 0x00) {
            const unsigned sum = std::accumulate(message.begin() + 1, message.end() - 1, 0u);
            const std::uint8_t status = sum % 128 == 0 ? StatusAck : StatusNack;
            const Bytes answer = {0xF0,       0x00,       0x20,   0x00, message[4],
                                  message[5], message[6], status, 0xF7};
            out->sendLong(answer.data(), answer.size());
        }
    }

    std::vector<Bytes> longMessages() const {
        std::lock_guard lock(mutex);
        return longs;
    }
    std::size_t shortCount() const {
        std::lock_guard lock(mutex);
        return shorts.size();
    }

private:
    mutable std::mutex mutex;
    std::vector<Bytes> longs;
    std::vector<std::uint32_t> shorts;
    std::unique_ptr<MidiOutputPort> out;
    std::unique_ptr<MidiInputPort> in;
};

// Waits for the other side's JACK thread, for at most two seconds.
template <typename Condition> bool eventually(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The server's port graph as a client of the test's own sees it; the client takes no part in
// the cycle.
class JackGraph {
public:
    JackGraph() : probe(jack_client_open("Tonquill test probe", JackNoStartServer, nullptr)) {}
    ~JackGraph() {
        if (probe)
            jack_client_close(probe);
    }
    JackGraph(const JackGraph&) = delete;
    JackGraph& operator=(const JackGraph&) = delete;
    bool ready() const { return probe != nullptr; }

    // The full names of the ports connected to the one named.
    std::vector<std::string> connections(const std::string& port) const {
        std::vector<std::string> peers;
        const char** connected =
            jack_port_get_all_connections(probe, jack_port_by_name(probe, port.c_str()));
        for (const char** peer = connected; peer && *peer; ++peer)
            peers.emplace_back(*peer);
        jack_free(connected);
        return peers;
    }
    // The ports named "order", each with its connections.
    std::map<std::string, std::vector<std::string>> orderPorts() const {
        std::map<std::string, std::vector<std::string>> found;
        const char** names = jack_get_ports(probe, ":order$", JACK_DEFAULT_MIDI_TYPE, 0);
        for (const char** name = names; name && *name; ++name)
            found[*name] = connections(*name);
        jack_free(names);
        return found;
    }
    // The server's frame count now, and the frames of a cycle.
    jack_nframes_t frameTime() const { return jack_frame_time(probe); }
    jack_nframes_t period() const { return jack_get_buffer_size(probe); }
    // The client of the one port connected to the one named, "" when there is none or several.
    std::string clientConnectedTo(const std::string& port) const {
        const std::vector<std::string> peers = connections(port);
        return peers.size() == 1 ? peers[0].substr(0, peers[0].rfind(':')) : "";
    }

private:
    jack_client_t* probe;
};

class MidiJackTest : public testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // Slowed down this much, clients miss their process cycles and the server drops their
        // MIDI: the ring's threading is checked by the ring tests instead.
        GTEST_SKIP() << "JACK cannot keep time under ThreadSanitizer";
#endif
        ASSERT_NE(midi.backend(), RtMidiSystem::Backend::None) << midi.lastError();
        ASSERT_TRUE(board.ready()) << boardMidi.lastError();
        const int out = indexOf(
            midi.outputCount(), [this](unsigned i) { return midi.outputName(i); }, "SimBoard-in");
        const int in = indexOf(
            midi.inputCount(), [this](unsigned i) { return midi.inputName(i); }, "SimBoard-out");
        ASSERT_GE(out, 0);
        ASSERT_GE(in, 0);
        selector = makeMidiSelector(static_cast<unsigned>(out), static_cast<unsigned>(in));
    }

    RtMidiSystem boardMidi{"Tonquill test board"};
    JackBoard board{boardMidi};
    RtMidiSystem midi{"Tonquill test loader"};
    SteadyClock clock;
    struct NoSerial final : SerialSystem {
        std::unique_ptr<SerialPort> open(unsigned) override { return nullptr; }
    } serial;
    LinkSystems systems{midi, serial, clock, nullptr};
    std::uint32_t selector = 0;
};

TEST_F(MidiJackTest, IdentifiesTheBoardAndHasAFullPacketAccepted) {
    BoardLink link(systems);
    ASSERT_TRUE(link.Open(selector, SpeedStandard));
    EXPECT_NE(link.DeviceName().find("SimBoard-in"), std::string::npos);
    link.DiscardInput();
    ASSERT_TRUE(link.AllocSysExBuffers());
    BoardIdentity identity;
    ASSERT_TRUE(RequestIdentity(link, identity))
        << "the board got " << board.longMessages().size() << " messages";
    EXPECT_EQ(identity, (BoardIdentity{0x87, 0x05, 0x07, 0x312E3035}));

    Bytes words(2 * MaxPacketWords);
    std::iota(words.begin(), words.end(), std::uint8_t{0});
    SendDataPacket(link, identity, 0x8000, words, 0, false);
    link.SetTimeout(2000);
    EXPECT_EQ(WaitAnswer(link, identity), AnswerAck);
    link.FreeSysExBuffers();
    link.Close();
    const std::vector<Bytes> seen = board.longMessages();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].size(), SysExBufferSize);
}

// What was sent just before Close still reaches the board: the bank selection after an upload,
// the reboot request.
TEST_F(MidiJackTest, ClosingRightAfterSendingLosesNothing) {
    {
        BoardLink link(systems);
        ASSERT_TRUE(link.Open(selector, SpeedStandard));
        ASSERT_TRUE(link.AllocSysExBuffers());
        const Bytes words(2 * MaxPacketWords, 0x11);
        SendDataPacket(link, BoardIdentity{0x05, 1, 2, 0}, 0, words, 0, true);
        SelectBankProgram(link, 0x8305);
        link.Close();
    }
    EXPECT_TRUE(eventually([this] { return board.shortCount() == 32; })) << board.shortCount();
    const std::vector<Bytes> seen = board.longMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].size(), 778u);
}

// The link's input client feeds its output client, so that JACK runs the output after the input
// has delivered the cycle's answers; the board's ports stay unchained (no loop through the link),
// and nothing of it outlives the link or shows in its own listings.
TEST_F(MidiJackTest, OnlyALinksOwnInputIsOrderedBeforeItsOutput) {
    const JackGraph graph;
    ASSERT_TRUE(graph.ready());
    ASSERT_TRUE(graph.orderPorts().empty());
    BoardLink link(systems);
    ASSERT_TRUE(link.Open(selector, SpeedStandard));
    const std::string output = graph.clientConnectedTo("SimBoard-in:port");
    const std::string input = graph.clientConnectedTo("SimBoard-out:port");
    ASSERT_FALSE(output.empty());
    ASSERT_FALSE(input.empty());
    using Connections = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(graph.orderPorts(), (Connections{{input + ":order", {output + ":order"}},
                                               {output + ":order", {input + ":order"}}}));
    for (unsigned i = 0; i < midi.outputCount(); ++i)
        EXPECT_EQ(midi.outputName(i).find(":order"), std::string::npos) << midi.outputName(i);
    for (unsigned i = 0; i < midi.inputCount(); ++i)
        EXPECT_EQ(midi.inputName(i).find(":order"), std::string::npos) << midi.inputName(i);
    link.Close();
    EXPECT_TRUE(graph.orderPorts().empty());
}

// With its input gone first, the output still runs every cycle and delivers what it was handed;
// an input opened after its output has gone is ordered before nothing.
TEST_F(MidiJackTest, ClosingTheInputBeforeTheOutputLosesNothing) {
    struct Discard final : MidiInputSink {
        void onShortMessage(std::uint32_t) override {}
        void onLongMessage(const std::uint8_t*, std::size_t) override {}
    } discard;
    auto out = midi.openOutput(selectorOutput(selector));
    auto in = midi.openInput(selectorInput(selector), discard);
    ASSERT_TRUE(out && in);
    in.reset();
    ASSERT_TRUE(out->sendLong(IdentityRequest.data(), IdentityRequest.size()));
    out.reset();
    EXPECT_TRUE(eventually([this] { return board.longMessages().size() == 1; }));
    in = midi.openInput(selectorInput(selector), discard);
    ASSERT_TRUE(in);
    const JackGraph graph;
    ASSERT_TRUE(graph.ready());
    EXPECT_TRUE(graph.orderPorts().empty());
}

// A window takes some tens of microseconds to answer the board; the link's output waits for it
// in the cycle that brought the answer, so that a packet still takes one cycle, not two. The
// sender here watches the ring itself, so that its reaction is exactly the one it chooses: the
// loader's own waits sleep, and how soon they wake is the benchmarks' business.
TEST_F(MidiJackTest, APacketSentAMomentAfterTheAnswerLeavesInTheAnswersCycle) {
    const JackGraph graph;
    ASSERT_TRUE(graph.ready());
    BoardLink link(systems);
    ASSERT_TRUE(link.Open(selector, SpeedStandard));
    link.DiscardInput();
    ASSERT_TRUE(link.AllocSysExBuffers());
    BoardIdentity identity;
    ASSERT_TRUE(RequestIdentity(link, identity));
    link.SetTimeout(2000);
    const Bytes words(2 * 16, 0x11);
    constexpr std::uint32_t Packets = 40;
    constexpr auto Reaction = std::chrono::microseconds(30);
    const jack_nframes_t start = graph.frameTime();
    for (std::uint32_t i = 0; i < Packets; ++i) {
        SendDataPacket(link, identity, 0x8000 + 16 * i, words, 0, false);
        AnswerCollector answer(LinkKind::Midi, identity);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!answer.done() && std::chrono::steady_clock::now() < deadline) {
            std::uint8_t byte = 0;
            if (link.TakeInputByte(byte)) {
                answer.feed(byte);
            }
        }
        ASSERT_EQ(answer.result(), AnswerAck);
        const auto reacted = std::chrono::steady_clock::now() + Reaction;
        while (std::chrono::steady_clock::now() < reacted) {
        }
    }
    const double cycles = static_cast<double>(graph.frameTime() - start) / graph.period();
    EXPECT_LT(cycles, 1.5 * Packets);
    link.FreeSysExBuffers();
}

TEST(ReplyGrace, AnEighthOfTheCycleAtMostAHundredMicroseconds) {
    using platform::jack::replyGrace;
    using std::chrono::nanoseconds;
    struct Case {
        std::uint32_t frames;
        std::uint32_t rate;
        nanoseconds grace;
    };
    for (const Case& c :
         {Case{128, 48000, nanoseconds{100'000}}, Case{16, 48000, nanoseconds{41'666}},
          Case{32, 44100, nanoseconds{90'702}}, Case{4096, 192000, nanoseconds{100'000}},
          Case{128, 0, nanoseconds{0}}})
        EXPECT_EQ(replyGrace(c.frames, c.rate), c.grace) << c.frames << " at " << c.rate;
}

TEST_F(MidiJackTest, ReopeningTheSameDevicesWorks) {
    BoardLink link(systems);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(link.Open(selector, SpeedStandard)) << round;
        ASSERT_TRUE(link.AllocSysExBuffers());
        BoardIdentity identity;
        EXPECT_TRUE(RequestIdentity(link, identity)) << round;
        link.Close();
    }
}

} // namespace
} // namespace boardload
