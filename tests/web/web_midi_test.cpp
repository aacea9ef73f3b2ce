// What one browser event carries reaches the link's sink a message at a time: short messages as
// their packed value, system exclusive (whole, or the rest of one an event began) and stray data
// bytes as bytes, real-time bytes between them on their own.

#include "web/web_midi.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct RecordingSink final : boardload::MidiInputSink {
    std::vector<std::string> seen;
    void onShortMessage(std::uint32_t packed) override {
        char text[16];
        std::snprintf(text, sizeof text, "short %06X", packed);
        seen.emplace_back(text);
    }
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        std::string text = "long";
        for (std::size_t i = 0; i < count; ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, " %02X", bytes[i]);
            text += byte;
        }
        seen.push_back(text);
    }
};

struct EventCase {
    const char* what;
    std::vector<std::uint8_t> event;
    std::vector<std::string> delivered;
};

TEST(WebMidiEvents, EachMessageOfAnEventReachesTheSinkOnItsOwn) {
    const std::vector<EventCase> cases = {
        {"one system exclusive message", {0xF0, 0x7E, 0x01, 0xF7}, {"long F0 7E 01 F7"}},
        {"one note", {0x90, 0x40, 0x7F}, {"short 7F4090"}},
        {"notes, a reply and active sensing",
         {0x90, 0x40, 0x7F, 0xC1, 0x05, 0xF0, 0x01, 0xF7, 0xFE},
         {"short 7F4090", "short 0005C1", "long F0 01 F7", "short 0000FE"}},
        {"a message begun, its end in a later event", {0xF0, 0x01, 0x02}, {"long F0 01 02"}},
        {"the rest of a message", {0x03, 0x04, 0xF7, 0xF8}, {"long 03 04 F7", "short 0000F8"}},
        {"a real-time byte within a message",
         {0xF0, 0x01, 0xF8, 0x02, 0xF7},
         {"long F0 01", "short 0000F8", "long 02 F7"}},
        {"a note cut short", {0x80, 0x40}, {"short 004080"}},
    };
    for (const EventCase& c : cases) {
        RecordingSink sink;
        web::deliverEvent(sink, c.event.data(), c.event.size());
        EXPECT_EQ(sink.seen, c.delivered) << c.what;
    }
}

} // namespace
