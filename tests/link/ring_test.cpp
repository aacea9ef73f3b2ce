/*
 * Tests the ring that carries input bytes from a producer thread to the reading thread. The
 * producer pushes single bytes or whole messages, and the reader pops or discards them meanwhile.
 * The ring holds 63 unread bytes; a push that finds it full fails and leaves the older bytes
 * alone.
 */
#include "boardload/link.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace boardload {
namespace {

// A producer thread that waits while the ring is full loses nothing and duplicates nothing.
TEST(InputRingTest, CarriesEveryByteInOrderFromAProducerThread) {
    InputRing ring;
    constexpr int Total = 200000;
    std::thread producer([&ring] {
        for (int i = 0; i < Total; ++i)
            while (!ring.push(static_cast<std::uint8_t>(i % 251)))
                std::this_thread::yield();
    });
    int received = 0;
    while (received < Total) {
        std::uint8_t byte = 0;
        if (!ring.pop(byte))
            continue;
        // The values repeat every 251 bytes, so one lost or doubled byte puts the next out of step
        // with the count.
        ASSERT_EQ(byte, received % 251) << "at byte " << received;
        ++received;
    }
    producer.join();
    std::uint8_t extra = 0;
    EXPECT_FALSE(ring.pop(extra));
}

TEST(InputRingTest, KeepsSixtyThreeOfSeventyUnreadBytes) {
    InputRing ring;
    std::vector<std::uint8_t> message(70);
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i);
    std::thread producer([&] { ring.onLongMessage(message.data(), message.size()); });
    producer.join();
    // The first 63 stay, values 0 to 62; the last seven are dropped.
    EXPECT_EQ(ring.available(), 63u);
    for (std::uint8_t expected = 0; expected < 63; ++expected) {
        std::uint8_t byte = 0xFF;
        ASSERT_TRUE(ring.pop(byte));
        EXPECT_EQ(byte, expected);
    }
    std::uint8_t byte = 0;
    EXPECT_FALSE(ring.pop(byte));
}

TEST(InputRingTest, DiscardEmptiesWhileTheProducerRuns) {
    InputRing ring;
    std::thread producer([&ring] {
        for (int i = 0; i < 10000; ++i)
            ring.push(0x42);
    });
    for (int i = 0; i < 1000; ++i)
        ring.discard();
    producer.join();
    // The producer may have pushed after the last discard in the loop; once it has ended, this one
    // leaves nothing.
    ring.discard();
    EXPECT_EQ(ring.available(), 0u);
}

TEST(InputRingTest, ShortMessagesLeaveOnlyTheirStatusByte) {
    InputRing ring;
    // The status is the lowest byte of the packed message.
    ring.onShortMessage(0x007F3C90); // note on: status 90 only
    ring.onShortMessage(0x000000FE); // active sensing
    std::uint8_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(ring.pop(a));
    ASSERT_TRUE(ring.pop(b));
    EXPECT_FALSE(ring.pop(c));
    EXPECT_EQ(a, 0x90);
    EXPECT_EQ(b, 0xFE);
}

} // namespace
} // namespace boardload
