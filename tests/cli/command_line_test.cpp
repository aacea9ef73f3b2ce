// Command lines that tonquill refuses before it reaches a board or writes a file: each with its
// exit code and the line that says why, as the first line on standard error.

#include "tests/cli/tonquill_run.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tonquill::test {
namespace {

// Runs `tonquill` once for each row of a table of bad command lines and checks how it refuses. A
// row holds the arguments, the exit code and the expected start of the first line on standard
// error. One loop takes the rows in order, cuts the first line out of what the run wrote there and
// compares it with the row. The rows share one temporary folder, which is checked once more after
// the last run.
struct Refusal {
    std::vector<std::string> args;
    int exitCode;
    std::string firstLine;
};

// Without a newline `find` gives `npos`, so `substr` returns the whole text; empty text gives an
// empty line, which fails against any expected text that is not empty.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(CommandLine, RefusalsSayWhyInOneLine) {
    const TempDir dir;
    const std::string file = dir.path("plain.TQB");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first run. As the file exists, the upload rows can't be refused because it is missing.
    std::ofstream(file) << "no board's device";
    // The folders above the image are not made, so opening it has to fail.
    const std::string image = dir.path("no/such/folder/image.bin");
    // The parenthesis stays open on purpose: only the start of the line is compared, so commands
    // listed after reboot don't matter here.
    const std::string commands = "(commands: preset, ports, identify, upload, reboot";
    const Refusal cases[] = {
        {{"frob"}, 1, "tonquill: unknown command frob " + commands},
        {{"frob", "--json"}, 1, "tonquill: unknown command frob " + commands},
        {{"preset", "frob"}, 1, "tonquill preset: unknown command frob (commands: show, write)"},
        {{"upload", file, "--address", "0x"}, 1, "--address: \"0x\" is not a hexadecimal number"},
        {{"upload", file, "--address", "X"}, 1, "--address: \"X\" is not a hexadecimal number"},
        {{"upload", file, "--address", ""}, 1, "--address: \"\" is not a hexadecimal number"},
        {{"upload", file, "--serial", ""}, 1, "--serial: an empty name names nothing"},
        {{"identify", "--midi-out", "", "--midi-in", ""},
         1,
         "--midi-out: an empty name names nothing"},
        {{"reboot", "--midi-out", "1", "--midi-in", ""},
         1,
         "--midi-in: an empty name names nothing"},
        {{"identify", "--sim", "--wait", "abc"}, 1, "--wait: abc is not a number"},
        {{"identify", "--sim", "--wait", "nan"}, 1, "--wait: nan is not a number"},
        {{"identify", "--sim", "--wait", "-inf"}, 1, "--wait: -inf is not a number"},
        {{"identify", "--sim", "--wait", "-1"}, 1, "--wait: -1 is out of range 0 to 86400"},
        {{"upload", file, "--sim", "--wait", "86400.5"},
         1,
         "--wait: 86400.5 is out of range 0 to 86400"},
        {{"upload", file, "--sim", "--sim-board", "device=128"},
         1,
         "--sim-board: device=128: 128 is out of range 0 to 127"},
        {{"reboot", "--sim", "--sim-board", "link=usb,devic=24"},
         1,
         "--sim-board: devic=24: no board option has this name"},
        {{"identify", "--sim-board", "device=24"}, 1, "--sim-board requires --sim"},
#ifndef _WIN32
        {{"sim", "--firmware-address", "0x"},
         1,
         "tonquill sim: --firmware-address: 0x is not a number"},
        {{"sim", "--code", "0x40"},
         1,
         "tonquill sim: --code: 0x40 cannot travel on the wire (use 0x00..0x3F or 0x80..0xBF)"},
        {{"sim", "--erase-ms", "-5"}, 1, "--erase-ms: -5 is out of range 0 to 4294967295"},
        {{"sim", "--restart-ms", "4294967296"},
         1,
         "--restart-ms: 4294967296 is out of range 0 to 4294967295"},
        {{"sim", "--slow-erase", "1s"}, 1, "--slow-erase: 1s is not a number"},
        {{"sim", "--identity-replies", "-1"},
         1,
         "--identity-replies: -1 is out of range 0 to 4294967295"},
        {{"sim", "--device", "abc"}, 1, "--device: abc is not a number"},
        {{"sim", "--model", "128"}, 1, "--model: 128 is out of range 0 to 127"},
        {{"sim", "--abort-packet", "0"}, 1, "--abort-packet: 0 is out of range 1 to 4294967295"},
        {{"sim", "--silent-packet", "x"}, 1, "--silent-packet: x is not a number"},
        {{"sim", "--memory-image", ""}, 1, "--memory-image: an empty name names nothing"},
        {{"sim", "--memory-image", image},
         2,
         "tonquill sim: cannot write the memory image to " + image + ": No such file or directory"},
        {{"sim", "--memory-image", dir.root().string()},
         2,
         "tonquill sim: cannot write the memory image to " + dir.root().string() +
             ": Is a directory"},
#endif
    };
    for (const Refusal& c : cases) {
        // Names the row's arguments in a failure message. The checks below are EXPECTs, so one
        // failing row doesn't keep the later ones from running.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RunResult run = runTonquillProcess(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The line is cut to the expected length first: "--sim-board requires --sim" would also
        // match a longer line that begins so. A shorter line still differs. The whole error text
        // is printed on failure.
        EXPECT_EQ(firstLine(run.err).substr(0, c.firstLine.size()), c.firstLine) << run.err;
        // A refusal leaves standard output empty, even with `--json`, as the second row has it.
        EXPECT_EQ(run.out, "");
    }
    // The refused memory image must not have left even the topmost of its missing folders behind.
    // On Windows no row names that path, so the check holds there trivially.
    EXPECT_FALSE(std::filesystem::exists(dir.path("no")));
}

} // namespace
} // namespace tonquill::test
