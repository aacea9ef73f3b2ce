// The windowed programs' command line: an option they do not know, and a start with no display,
// end them with one line on stderr and exit code 1 before any window opens; "--" lets a file
// whose name begins with '-' through, and Qt's own options stay Qt's.

#include "tests/cli_board/process.h"
#include "version/window_command_line.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::ProcessOptions;

struct Program {
    const char* name;
    const char* path;
    const char* usage;
};

const Program programs[] = {
    {"boardload", BOARDLOAD_EXE, "[--] [PATH] [0xADDRESS]"},
    {"presetedit", PRESETEDIT_EXE, "[--] [FILE]"},
};

class WindowCommandLine : public ::testing::TestWithParam<Program> {
protected:
    // No display of any kind, and no platform named; a test that wants one names Qt's own.
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            ::unsetenv(name);
        }
    }
    static ProcessOptions offscreen() {
        ProcessOptions options;
        options.environment = {"QT_QPA_PLATFORM=offscreen"};
        return options;
    }
};

// Also where a platform that needs a display server is named, in a profile or on the command
// line: Qt would abort the program there.
TEST_P(WindowCommandLine, WithoutADisplayEndsWithOneLine) {
    const struct {
        std::vector<std::string> environment;
        std::vector<std::string> args;
    } cases[] = {
        {{}, {}},
        {{}, {"some.TQP"}},
        {{"QT_QPA_PLATFORM=xcb"}, {}},
        {{"QT_QPA_PLATFORM=wayland"}, {"some.TQP"}},
        {{"QT_QPA_PLATFORM=wayland-egl;xcb:nograb"}, {}},
        {{}, {"-platform", "xcb", "some.TQP"}},
        {{"QT_QPA_PLATFORM=offscreen"}, {"-platform", "wayland"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {GetParam().path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessOptions options;
        options.environment = c.environment;
        const Finished run = tonquill::testing::run(args, options);
        const std::string context = (c.environment.empty() ? "" : c.environment[0]) + " " +
                                    (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(run.exitCode, 1) << context << run.err;
        EXPECT_EQ(run.err, std::string(GetParam().name) +
                               ": no display found: DISPLAY and WAYLAND_DISPLAY are not set\n")
            << context;
        EXPECT_EQ(run.out, "") << context;
    }
}

TEST_P(WindowCommandLine, AnUnknownOptionEndsWithOneLine) {
    const std::string name = GetParam().name;
    for (const char* option : {"--bogus", "-x", "--help"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{GetParam().path, option},
              {GetParam().path, "some.TQP", option}}) {
            const Finished run = tonquill::testing::run(args, offscreen());
            EXPECT_EQ(run.exitCode, 1) << option;
            // Qt may warn of its own (a runtime folder it makes up), but never opens the window.
            EXPECT_NE(run.err.find(name + ": unknown option " + option + " (usage: " + name + " " +
                                   GetParam().usage + ", or " + name + " --version)\n"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowCommandLine, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program>& program) {
                             return std::string(program.param.name);
                         });

// After "--" a name beginning with '-' is the file, loaded at start; Qt's -platform before it is
// Qt's, and names the display there is.
TEST(PresetEditCommandLine, TakesAFileNamedLikeAnOptionAfterTheDoubleDash) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        ::unsetenv(name);
    }
    Process editor({PRESETEDIT_EXE, "-platform", "offscreen", "--", "-missing.TQP"});
    // The file is not there: the window says so as its Load does, and opens with its defaults.
    EXPECT_EQ(editor.waitForLine("Read Failed.", std::chrono::seconds(30)), "Read Failed.");
    editor.signal(SIGTERM);
    const Finished run = editor.finish();
    EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << run.err;
}

TEST(FileArguments, AreWhatFollowsTheOptions) {
    const struct {
        std::vector<const char*> args;
        std::optional<std::vector<std::string>> files;
    } cases[] = {
        {{}, std::vector<std::string>{}},
        {{"bank.TQB", "0x80000"}, std::vector<std::string>{"bank.TQB", "0x80000"}},
        {{"--", "-bank.TQB", "--"}, std::vector<std::string>{"-bank.TQB", "--"}},
        {{"bank.TQB", "--"}, std::vector<std::string>{"bank.TQB"}},
        {{"bank.TQB", "--bogus"}, std::nullopt},
        {{"-"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"program"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(tonquill::fileArguments("program", "[FILE]", static_cast<int>(argv.size()),
                                          argv.data()),
                  c.files)
            << ::testing::PrintToString(c.args);
    }
}

} // namespace
