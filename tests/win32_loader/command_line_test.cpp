// boardload.exe's command line, as the Qt boardload's: --version answers without a window, an
// option it does not know is said with the usage.

#include "tests/cli/tonquill_run.h"
#include "version/version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boardload::win32 {
namespace {

using ::testing::HasSubstr;

using tonquill::test::RunResult;

RunResult runBoardload(const std::vector<std::string>& arguments) {
    const tonquill::test::TempDir capture;
    std::vector<std::string> command = {BOARDLOAD_EXE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    RunResult run;
    EXPECT_TRUE(tonquill::test::runToFiles(command, capture.path("out"), capture.path("err"),
                                           run.exitCode));
    const auto slurp = [](const std::string& path) {
        std::string text;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            for (int c; (c = std::fgetc(file)) != EOF;) {
                text += static_cast<char>(c);
            }
            std::fclose(file);
        }
        return text;
    };
    run.out = slurp(capture.path("out"));
    run.err = slurp(capture.path("err"));
    return run;
}

TEST(BoardloadCommandLine, VersionAndUnknownOptions) {
    RunResult run = runBoardload({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The console's text mode ends the line with CR LF.
    EXPECT_EQ(run.out, tonquill::versionLine("boardload") + "\r\n");

    run = runBoardload({"--verbose", "bank.TQB"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("unknown option --verbose"));
    EXPECT_THAT(run.err, HasSubstr("[--] [PATH] [0xADDRESS]"));
}

} // namespace
} // namespace boardload::win32
