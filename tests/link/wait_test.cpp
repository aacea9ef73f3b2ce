// The link's waits on a real clock, with the board's bytes coming from another thread as a MIDI
// system's input does: a wait sleeps until the input wakes it or its deadline passes, and uses
// next to no processor time meanwhile. Run under the tsan preset too.

#include "boardload/protocol.h"
#include "testing/fake_systems.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace boardload {
namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock;

const test::Bytes IdentityReply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                                   0x47, 0x05, 0x07, 0x31, 0x2E, 0x30, 0x35, 0xF7};

// A wait that spun would use about as much processor time as it lasted.
constexpr double SleepingShare = 0.2;

double threadCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

class SleepingWait : public ::testing::Test {
protected:
    void SetUp() override {
        midi.outputs = {"board out"};
        midi.inputs = {"board in"};
        ASSERT_TRUE(link.Open(makeMidiSelector(0, 0), SpeedStandard));
    }
    void TearDown() override {
        if (board.joinable()) {
            board.join();
        }
    }
    // The board answers from its own thread after a while.
    void deliverLater(std::chrono::milliseconds after, test::Bytes message) {
        board = std::thread([this, after, message] {
            std::this_thread::sleep_for(after);
            midi.deliverLong(message);
        });
    }

    test::FakeMidiSystem midi;
    test::FakeSerialSystem serial;
    SteadyClock clock;
    BoardLink link{LinkSystems{midi, serial, clock}};
    std::thread board;
};

TEST_F(SleepingWait, InputFromAnotherThreadEndsTheWaitSoon) {
    link.SetTimeout(5000);
    deliverLater(200ms, {0xF0, 0x01, 0xF7});
    const auto start = SteadyTime::now();
    const double cpuBefore = threadCpuSeconds();
    std::array<std::uint8_t, 3> bytes{};
    std::size_t got = 0;
    EXPECT_TRUE(link.ReadBytes(bytes.data(), bytes.size(), got));
    const std::chrono::duration<double> took = SteadyTime::now() - start;
    EXPECT_EQ(got, 3u);
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 1s) << "woken by the input, not by the deadline";
    EXPECT_LT(threadCpuSeconds() - cpuBefore, SleepingShare * took.count());
}

TEST_F(SleepingWait, WithoutInputTheWaitEndsAtItsDeadline) {
    link.SetTimeout(300);
    const auto start = SteadyTime::now();
    const double cpuBefore = threadCpuSeconds();
    std::uint8_t byte = 0;
    std::size_t got = 0;
    EXPECT_FALSE(link.ReadBytes(&byte, 1, got));
    const std::chrono::duration<double> took = SteadyTime::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 800ms);
    EXPECT_LT(threadCpuSeconds() - cpuBefore, SleepingShare * took.count());
}

TEST_F(SleepingWait, TheIdentityWaitWakesOnTheReply) {
    deliverLater(100ms, IdentityReply);
    const auto start = SteadyTime::now();
    const double cpuBefore = threadCpuSeconds();
    BoardIdentity identity;
    EXPECT_TRUE(RequestIdentity(link, identity));
    const std::chrono::duration<double> took = SteadyTime::now() - start;
    EXPECT_EQ(identity.version, 0x312E3035u); // "1.05"
    EXPECT_LT(took, 390ms) << "before the identity wait's deadline";
    EXPECT_LT(threadCpuSeconds() - cpuBefore, SleepingShare * took.count());
}

TEST(WakeupTest, ANotificationBeforeTheWaitIsNotMissed) {
    ThreadWakeup wakeup;
    const std::uint64_t seen = wakeup.generation();
    wakeup.notify();
    const auto start = SteadyTime::now();
    wakeup.waitUntil(start + 5s, seen);
    EXPECT_LT(SteadyTime::now() - start, 1s);
}

} // namespace
} // namespace boardload
