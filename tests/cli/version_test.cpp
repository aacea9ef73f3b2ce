// --version of the three programs: the version of the build, on stdout, exit 0; the windowed
// ones answer it where no display exists at all.

#include "tests/cli_board/process.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Program {
    const char* name;
    const char* path;
};

class Version : public ::testing::TestWithParam<Program> {
protected:
    // No display of any kind, and no platform named: Qt would need one to start.
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            ::unsetenv(name);
        }
    }
};

TEST_P(Version, IsPrintedAloneOnStandardOutput) {
    const tonquill::testing::Finished run = tonquill::testing::run({GetParam().path, "--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(GetParam().name) + " " + TONQUILL_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

const Program programs[] = {
    {"tonquill", TONQUILL_EXE},
#ifdef BOARDLOAD_EXE
    // The windowed programs, built where Qt is.
    {"boardload", BOARDLOAD_EXE},
    {"presetedit", PRESETEDIT_EXE},
#endif
};

INSTANTIATE_TEST_SUITE_P(Programs, Version, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program>& program) {
                             return std::string(program.param.name);
                         });

} // namespace
