// The console's lines while several boards are written at once: each line after its board's
// name, and on a terminal the boards' live lines below them, taken away and drawn again around
// every line written.

#include "cli/board_lines.h"
#include "tests/cli/memory_stream.h"

#include <gtest/gtest.h>

namespace tonquill {
namespace {

using test::MemoryStream;

TEST(BoardLines, EveryLineOfATextComesAfterItsBoardsName) {
    MemoryStream out;
    MemoryStream err;
    BoardLines lines({"COM1", "Q6S USB"}, err.stream(), false);
    lines.write(1, out.stream(), "Tonquill Q6S\nFirmware version= 1.05\n");
    lines.write(0, out.stream(), "Requesting Target IDs");
    lines.write(0, out.stream(), "");
    EXPECT_EQ(out.text(),
              "Q6S USB: Tonquill Q6S\nQ6S USB: Firmware version= 1.05\nCOM1: Requesting Target "
              "IDs\nCOM1: \n");
    lines.show(0, "[###.....] 0x100 of 0x800 words");
    EXPECT_EQ(err.text(), "") << "no live lines without a terminal";
}

TEST(BoardLines, OnATerminalTheLiveLinesStayBelowTheLog) {
    MemoryStream err;
    {
        BoardLines lines({"A", "B"}, err.stream(), true);
        lines.show(0, "erasing");
        lines.show(1, ""); // nothing to show for B
        EXPECT_EQ(err.text(), "\033[KA: erasing\n");
        lines.write(1, err.stream(), "Requesting Target IDs");
        // Up to the live lines, everything below away, the line, the live lines again.
        EXPECT_EQ(err.text(), "\033[KA: erasing\n\033[1F\033[JB: Requesting Target IDs\n"
                              "\033[KA: erasing\n");
    }
    EXPECT_EQ(err.text().substr(err.text().size() - 7), "\033[1F\033[J") << "gone at the end";
}

} // namespace
} // namespace tonquill
