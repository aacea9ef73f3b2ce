#include "platform/midi_rtmidi.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class CountingSink final : public boardload::MidiInputSink {
public:
    void onShortMessage(std::uint32_t) override {}
    void onLongMessage(const std::uint8_t*, std::size_t) override {}
};

// Without an ALSA sequencer or a JACK server nothing throws and nothing opens.
TEST(MidiAbsentTest, ListsNothingAndOpensNothing) {
    RtMidiSystem midi("Tonquill absent test");
    if (midi.backend() == RtMidiSystem::Backend::Alsa)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    EXPECT_EQ(midi.outputCount(), 0u);
    EXPECT_EQ(midi.inputCount(), 0u);
    EXPECT_EQ(midi.outputName(0), "");
    EXPECT_EQ(midi.openOutput(0), nullptr);
    CountingSink sink;
    EXPECT_EQ(midi.openInput(0, sink), nullptr);
}

} // namespace
} // namespace platform
