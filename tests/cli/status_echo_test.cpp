// Which status texts the console writes, and when: updates within a phase at most once a second,
// the last one held back always before what follows.

#include "cli/status_echo.h"

#include <gtest/gtest.h>

namespace tonquill {
namespace {

// One step of a table; atMs counts from the start of the test, so steps must be in order of time.
struct Shown {
    std::uint64_t atMs; // when the status box shows the text; -1: the host finishes
    std::string text;
};

// The phase a text of the table belongs to: the one it names.
boardload::UpdatePhase phaseOf(const std::string& text) {
    using boardload::UpdatePhase;
    // Texts such as done, ready and aborted name no phase and give None.
    if (text.starts_with("erasing")) {
        return UpdatePhase::Erasure;
    }
    return text.starts_with("downloading") ? UpdatePhase::Download : UpdatePhase::None;
}

struct EchoCase {
    const char* name;
    std::vector<Shown> shown;
    std::vector<std::string> written;
};

void PrintTo(const EchoCase& echoCase, std::ostream* out) {
    *out << echoCase.name;
}

// All bits set, which is what -1 becomes in this type; the test looks for it before using atMs as
// a time.
constexpr std::uint64_t finish = ~std::uint64_t{0};

class StatusEchoTable : public ::testing::TestWithParam<EchoCase> {};

// Feeds the steps to a StatusEcho that writes into a vector, and compares all lines at the end, so
// a missing, extra or misplaced line fails alike.
TEST_P(StatusEchoTable, WritesWhatALogNeeds) {
    boardload::SimulatedClock clock(0);
    std::vector<std::string> written;
    StatusEcho echo(clock, [&](const std::string& line) { written.push_back(line); });
    for (const Shown& item : GetParam().shown) {
        if (item.atMs == finish) {
            echo.flush();
            continue;
        }
        // The clock takes a difference: going from 100 ms to 600 ms adds 500'000 microseconds. The
        // subtraction is unsigned, so an earlier atMs would wrap to a huge step.
        clock.advance(item.atMs * 1000 - clock.nowMicros());
        echo.follow(item.text, phaseOf(item.text));
    }
    EXPECT_EQ(written, GetParam().written);
}

// In OneUpdateASecond the opening text does not start the second: update 1 is written at 100 ms, 2
// at 600 is held, and 3 at 1100, exactly 1000 ms later, takes its place. Repeated finish steps
// show that a held text is written once. A change of phase, or a new text of no phase, is written
// at once, after any update held back.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StatusEchoTable,
    ::testing::Values(
        EchoCase{"FirstUpdateAtOnceTheLastBeforeTheResult",
                 {{0, "downloading ... 8 words"},
                  {10, "downloading ... 2"},
                  {20, "downloading ... 4"},
                  {30, "downloading ... 6"},
                  {40, "done"}},
                 {"downloading ... 8 words", "downloading ... 2", "downloading ... 6", "done"}},
        EchoCase{
            "OneUpdateASecond",
            {{0, "downloading ..."},
             {100, "downloading ... 1"},
             {600, "downloading ... 2"},
             {1100, "downloading ... 3"},
             {1500, "downloading ... 4"},
             {2100, "downloading ... 5"}},
            {"downloading ...", "downloading ... 1", "downloading ... 3", "downloading ... 5"}},
        EchoCase{"TheUpdateHeldBackWhenTheHostFinishes",
                 {{0, "downloading ..."},
                  {100, "downloading ... 1"},
                  {200, "downloading ... 2"},
                  {finish, ""},
                  {finish, ""}},
                 {"downloading ...", "downloading ... 1", "downloading ... 2"}},
        EchoCase{"ARepeatedTextOnce",
                 {{0, "erasing ..."}, {10, "erasing ..."}, {20, "ready"}, {30, "ready"}},
                 {"erasing ...", "ready"}},
        EchoCase{"AnotherPhaseIsNoUpdate",
                 {{0, "erasing ..."}, {10, "downloading ..."}, {20, "downloading ... 1"}},
                 {"erasing ...", "downloading ...", "downloading ... 1"}},
        EchoCase{"ANewPhaseWritesItsFirstUpdateAtOnce",
                 {{0, "downloading ..."},
                  {10, "downloading ... 1"},
                  {20, "aborted"},
                  {30, "downloading ..."},
                  {40, "downloading ... 1"}},
                 {"downloading ...", "downloading ... 1", "aborted", "downloading ...",
                  "downloading ... 1"}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tonquill
