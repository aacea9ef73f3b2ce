// The inputs `identify --scan` hears as one: what each of them delivers reaches the one listener
// (a link's ring) whole, from several input threads at once, and the input a board's reply came
// on is known.

#include "cli/merged_inputs.h"

#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace tonquill {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes Reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                     0x47, 0x05, 0x07, '1',  '.',  '0',  '5',  0xF7};
const Bytes Request(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end());

// Inputs that deliver what a test hands them, on the test's threads; some refuse to open.
class Inputs final : public boardload::MidiSystem {
public:
    explicit Inputs(unsigned count, std::set<unsigned> refusing = {})
        : sinks(count, nullptr), refused(std::move(refusing)) {}

    void deliver(unsigned input, const Bytes& bytes) {
        boardload::deliverMessage(*sinks[input], bytes.data(), bytes.size());
    }

    unsigned outputCount() override { return 0; }
    unsigned inputCount() override { return static_cast<unsigned>(sinks.size()); }
    std::string outputName(unsigned) override { return {}; }
    std::string inputName(unsigned) override { return {}; }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned) override { return nullptr; }
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override {
        if (refused.count(index) != 0) {
            return nullptr;
        }
        sinks[index] = &sink;
        return std::make_unique<boardload::MidiInputPort>();
    }

private:
    std::vector<boardload::MidiInputSink*> sinks;
    std::set<unsigned> refused;
};

// What the listener was handed, as the link's ring takes it.
class Heard final : public boardload::MidiInputSink {
public:
    void onShortMessage(std::uint32_t packed) override {
        bytes.push_back(static_cast<std::uint8_t>(packed & 0xFF));
    }
    void onLongMessage(const std::uint8_t* message, std::size_t count) override {
        bytes.insert(bytes.end(), message, message + count);
    }
    Bytes bytes;
};

TEST(MergedInputs, EveryInputReachesTheListenerAndTheReplysInputIsNoted) {
    Inputs system(4, {1});
    MergedInputs merged(system, {0, 1, 2, 3});
    EXPECT_EQ(merged.unopened(), std::vector<unsigned>{1});
    ASSERT_TRUE(merged.anyOpen());
    Heard heard;
    {
        const std::unique_ptr<boardload::MidiInputPort> listening = merged.openInput(0, heard);
        ASSERT_NE(listening, nullptr);
        // A second listener at once has nothing to hear.
        Heard other;
        EXPECT_EQ(merged.openInput(0, other), nullptr);
        // A loopback's echo of the request and a note are no reply.
        system.deliver(0, Request);
        system.deliver(2, {0x90, 0x40, 0x7F});
        EXPECT_EQ(merged.firstToAnswer(), std::nullopt);
        system.deliver(3, Reply);
        system.deliver(2, Reply);
    }
    EXPECT_EQ(merged.firstToAnswer(), 3u);
    Bytes expected = Request;
    expected.push_back(0x90);
    expected.insert(expected.end(), Reply.begin(), Reply.end());
    expected.insert(expected.end(), Reply.begin(), Reply.end());
    EXPECT_EQ(heard.bytes, expected);

    // Once the listener has gone nothing reaches it; the next one starts with no reply noted,
    // and a reply begun before it counts no more.
    system.deliver(2, Bytes(Reply.begin(), Reply.begin() + 8));
    EXPECT_EQ(heard.bytes, expected);
    Heard next;
    const std::unique_ptr<boardload::MidiInputPort> listening = merged.openInput(0, next);
    ASSERT_NE(listening, nullptr);
    EXPECT_EQ(merged.firstToAnswer(), std::nullopt);
    system.deliver(2, Bytes(Reply.begin() + 8, Reply.end()));
    EXPECT_EQ(merged.firstToAnswer(), std::nullopt);
    EXPECT_EQ(next.bytes, Bytes(Reply.begin() + 8, Reply.end()));
}

TEST(MergedInputs, WithoutAnInputThatOpensThereIsNoListener) {
    Inputs system(2, {0, 1});
    MergedInputs merged(system, {0, 1});
    EXPECT_FALSE(merged.anyOpen());
    EXPECT_EQ(merged.unopened(), (std::vector<unsigned>{0, 1}));
    Heard heard;
    EXPECT_EQ(merged.openInput(0, heard), nullptr);
}

// The link's ring has one producer at a time: the inputs' threads take turns, and every
// message arrives whole. Each input hands its next message once its last one was read, so that
// the ring never fills.
TEST(MergedInputs, InputsOnThreadsOfTheirOwnFillTheRingOneMessageAtATime) {
    Inputs system(2);
    MergedInputs merged(system, {0, 1});
    boardload::InputRing ring;
    const std::unique_ptr<boardload::MidiInputPort> listening = merged.openInput(0, ring);
    ASSERT_NE(listening, nullptr);
    constexpr int Messages = 2000;
    std::array<std::atomic<int>, 2> read{};
    std::vector<std::thread> inputs;
    for (unsigned input = 0; input < 2; ++input) {
        inputs.emplace_back([&system, &read, input] {
            const auto tag = static_cast<std::uint8_t>(input);
            for (int i = 0; i < Messages; ++i) {
                while (read[input].load() < i) {
                    std::this_thread::yield();
                }
                system.deliver(input, {0xF0, tag, tag, 0xF7});
            }
        });
    }
    Bytes message;
    while (read[0].load() + read[1].load() < 2 * Messages) {
        std::uint8_t byte = 0;
        if (!ring.pop(byte)) {
            std::this_thread::yield();
            continue;
        }
        message.push_back(byte);
        if (byte == 0xF7) {
            ASSERT_EQ(message, (Bytes{0xF0, message[1], message[1], 0xF7}));
            ASSERT_LT(message[1], 2);
            ++read[message[1]];
            message.clear();
        }
    }
    for (std::thread& input : inputs) {
        input.join();
    }
}

} // namespace
} // namespace tonquill
