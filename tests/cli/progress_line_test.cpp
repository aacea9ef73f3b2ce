// The live progress line on the simulated clock: what it says about a download's rate and the
// time left at that rate, and when it says nothing of them.

#include "cli/progress_line.h"
#include "tests/cli/memory_stream.h"

#include <gtest/gtest.h>
#include <string_view>

namespace tonquill {
namespace {

// The download's range as the console host sets it: one short of the word count.
constexpr int lastWord = 0x7FFF;

struct Moment {
    const char* name;
    ProgressUnit unit;
    std::uint64_t afterMicros; // since the unit began
    int position;
    const char* counts; // what the line shows after the bar
};

void PrintTo(const Moment& moment, std::ostream* out) {
    *out << moment.name;
}

class ProgressAt : public ::testing::TestWithParam<Moment> {
protected:
    // The text of the last drawing.
    std::string lastDrawn() {
        const std::string text = out.text();
        return text.substr(text.rfind('\r'));
    }

    test::MemoryStream out;
    boardload::SimulatedClock clock{0}; // reading the clock moves no time on
    ProgressLine line{out.stream(), clock};
};

TEST_P(ProgressAt, ShowsTheRateAndTimeLeftOnceARateIsKnown) {
    const Moment& moment = GetParam();
    line.show();
    line.setUnit(moment.unit);
    line.setRange(0, lastWord);
    clock.advance(moment.afterMicros);
    line.setPosition(moment.position);
    line.redraw();
    const std::string bar = lastDrawn();
    EXPECT_NE(bar.find(moment.counts), std::string::npos) << bar;
    // Without a rate, no time left of any kind.
    const bool saysLeft = std::string_view(moment.counts).ends_with(" left");
    EXPECT_EQ(bar.find(" left") != std::string::npos, saysLeft) << bar;
}

INSTANTIATE_TEST_SUITE_P(
    Download, ProgressAt,
    ::testing::Values(
        Moment{"NoTimeYet", ProgressUnit::Words, 0, 0x80, "0x80 of 0x8000 words    0%  0 words/s"},
        Moment{"NothingWrittenYet", ProgressUnit::Words, 3'000'000, 0,
               "0x0 of 0x8000 words    0%  0 words/s"},
        // 0x6000 words in 10 s: 2457.6 words/s, 0x1FFF words to go, 3.33 s, said as 4.
        Moment{"RoundedUp", ProgressUnit::Words, 10'000'000, 0x6000,
               "0x6000 of 0x8000 words   75%  2458 words/s  4 s left"},
        Moment{"Done", ProgressUnit::Words, 16'000'000, lastWord,
               "0x7FFF of 0x8000 words  100%  2048 words/s  0 s left"},
        // An erasure counts sectors without a rate.
        Moment{"Erasing", ProgressUnit::Sectors, 2'000'000, 3, "erasing, wait 3 of 32767"}),
    [](const ::testing::TestParamInfo<Moment>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tonquill
