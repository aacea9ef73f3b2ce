#include "tests/kernel_serial/board_line.h"

#include <thread>

namespace kernel_serial {

namespace {

using Clock = std::chrono::steady_clock;

// A restart keeps the board silent for 3 s; at 115200 baud it falls back after 5 s of quiet.
constexpr std::chrono::seconds BoardSettles{10};

} // namespace

void BoardLineTest::SetUp() {
    ASSERT_TRUE(boardAnswersWithin(BoardSettles))
        << "the board on " << BoardDevice << " does not answer at 38400 baud";
}

bool BoardLineTest::boardAnswersWithin(std::chrono::seconds time) {
    const auto until = Clock::now() + time;
    boardload::BoardLink link(systems);
    do {
        boardload::BoardIdentity identity;
        if (link.Open(boardload::makeSerialSelector(BoardPort), boardload::SpeedStandard) &&
            boardload::RequestIdentity(link, identity))
            return true;
        link.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < until);
    return false;
}

} // namespace kernel_serial
