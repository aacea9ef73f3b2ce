// The board's receiver cuts any byte stream into messages without being thrown by it.

#include "sim/message_framer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ElementsAre;
using testing::SizeIs;

// Collects what the framer reports. The callbacks hold this object's address, so it must not be
// copied or moved: a copy's framer would still fill the original's vectors.
struct Framed {
    std::vector<Bytes> messages;
    std::vector<std::string> garbage;
    sim::MessageFramer framer{[this](const Bytes& m) { messages.push_back(m); },
                              [this](const std::string& g) { garbage.push_back(g); }};

    void feed(const Bytes& bytes) { framer.feed(bytes.data(), bytes.size()); }
};

TEST(MessageFramer, StreamsCutIntoMessages) {
    // The pieces are fed one by one, as separate reads. The garbage number counts reports, not
    // bytes: the four stray bytes of the last case give two.
    struct Case {
        const char* name;
        std::vector<Bytes> pieces;
        std::vector<Bytes> messages;
        std::size_t garbage;
    };
    const std::vector<Case> cases = {
        {"sysex split across reads",
         {{0xF0, 0x00}, {0x20}, {0x00, 0xF7}},
         {{0xF0, 0x00, 0x20, 0x00, 0xF7}},
         0},
        {"real-time bytes inside a sysex and between messages",
         {{0xFE, 0xF0, 0x01, 0xF8, 0x02, 0xF7, 0xFE}},
         {{0xF0, 0x01, 0x02, 0xF7}},
         0},
        {"three control changes in one block",
         {{0xB0, 0x63, 0x37, 0xB0, 0x62, 0x52, 0xB0, 0x06, 0x23}},
         {{0xB0, 0x63, 0x37}, {0xB0, 0x62, 0x52}, {0xB0, 0x06, 0x23}},
         0},
        {"running status",
         {{0xB1, 0x00, 0x05, 0x20, 0x01}},
         {{0xB1, 0x00, 0x05}, {0xB1, 0x20, 0x01}},
         0},
        {"program changes", {{0xC0, 0x03, 0xC1, 0x04}}, {{0xC0, 0x03}, {0xC1, 0x04}}, 0},
        {"sysex cut short by a status byte", {{0xF0, 0x00, 0x20, 0xC0, 0x05}}, {{0xC0, 0x05}}, 1},
        {"stray data and a lone F7", {{0x11, 0x22, 0xF7, 0x33}}, {}, 2},
    };
    for (const Case& c : cases) {
        // A new framer for each case, so that no running status or unfinished message leaks into
        // the next.
        Framed framed;
        for (const Bytes& piece : c.pieces) {
            framed.feed(piece);
        }
        EXPECT_EQ(framed.messages, c.messages) << c.name;
        EXPECT_THAT(framed.garbage, SizeIs(c.garbage)) << c.name;
    }
}

TEST(MessageFramer, OversizedSysExIsDroppedWholeAndTheNextOneTaken) {
    Framed framed;
    Bytes huge = {0xF0};
    // The resize counts the F0 already there, so with the closing F7 the message is MaxSysExBytes
    // + 11 bytes long.
    huge.resize(sim::MessageFramer::MaxSysExBytes + 10, 0x11);
    huge.push_back(0xF7);
    framed.feed(huge);
    framed.feed({0xF0, 0x7E, 0xF7});
    EXPECT_THAT(framed.messages, ElementsAre(Bytes{0xF0, 0x7E, 0xF7}));
    // One report for the whole message: the bytes beyond the limit and its F7 must not be reported
    // again as stray data.
    EXPECT_THAT(framed.garbage, SizeIs(1));
}

TEST(MessageFramer, ResetForgetsAMessageUnderWay) {
    Framed framed;
    framed.feed({0xF0, 0x01});
    // Without the reset the two feeds would join into the complete message F0 01 02 F7. After it,
    // 02 and F7 belong to nothing.
    framed.framer.reset();
    framed.feed({0x02, 0xF7});
    EXPECT_TRUE(framed.messages.empty());
}

} // namespace
