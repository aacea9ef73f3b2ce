// A page's fault words: each names the fault of the option it is spelled after, and a word that
// names none is refused by name rather than ignored, so that a test never runs a board without
// the fault it asked for.

#include "sim/fault_words.h"

#include <gtest/gtest.h>

namespace {

using sim::FaultPlan;
using sim::Reply;

TEST(FaultWords, EachWordSetsItsFault) {
    const auto plan = [](std::string_view words) {
        const sim::FaultWordsReading reading = sim::readFaultWords(words);
        EXPECT_TRUE(reading.plan) << words << ": " << reading.error;
        return reading.plan.value_or(FaultPlan{});
    };
    EXPECT_TRUE(plan("").packetFaults.empty());
    EXPECT_FALSE(plan("").nackEveryPacket);
    EXPECT_TRUE(plan("nack-every").nackEveryPacket);
    EXPECT_EQ(plan("abort-erase").eraseReply, Reply::withStatus(Reply::StatusAbort));
    EXPECT_TRUE(plan("no-identity").noIdentityReply);
    EXPECT_TRUE(plan("foreign-answers").foreignAnswerFirst);
    EXPECT_TRUE(plan("stray-realtime").strayRealTime);

    const FaultPlan packets = plan("nack-packet=2,abort-packet=5,silent-packet=7");
    ASSERT_EQ(packets.packetFaults.size(), 3u);
    EXPECT_EQ(packets.packetReply(2, 1), Reply::withStatus(Reply::StatusNack));
    EXPECT_EQ(packets.packetReply(2, 2), std::nullopt);
    EXPECT_EQ(packets.packetReply(5, 1), Reply::withStatus(Reply::StatusAbort));
    EXPECT_EQ(packets.packetReply(7, 1), Reply::silence());

    const FaultPlan both = plan("no-identity,nack-every");
    EXPECT_TRUE(both.noIdentityReply && both.nackEveryPacket);
}

TEST(FaultWords, AWordThatNamesNoFaultIsRefusedByName) {
    for (const char* words : {"nack-evry", "no-identity,slow", "silent-packet", "silent-packet=0",
                              "silent-packet=x", "nack-every=3", "silent-packet=2x"}) {
        const sim::FaultWordsReading reading = sim::readFaultWords(words);
        EXPECT_FALSE(reading.plan) << words;
        EXPECT_FALSE(reading.error.empty()) << words;
    }
    EXPECT_EQ(sim::readFaultWords("no-identity,slow").error, "slow");
}

} // namespace
