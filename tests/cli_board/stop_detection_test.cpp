// Ctrl-C while a board command looks for its board, with no board, for devices it names that are
// not there, or against `tonquill sim --midi --no-identity` on the system's MIDI: the command ends
// at once through its summary with exit code 6, and its MIDI clients leave the system as they do
// at any other end, so the next client is served.

#include "testing/full_match.h"
#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using boardload::testing::MatchesFully;
using boardload::testing::TempFolder;
using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

struct StopCase {
    const char* name;
    std::vector<std::string> arguments;
    // The identity request the board has heard when Ctrl-C comes (with --wait the second one, a
    // look after the first); none: no board is there, and Ctrl-C comes after a second of looks.
    int requestsHeard;
    // The summary's object, with --json.
    bool json;
};

TEST(StopDetection, CtrlCEndsTheCommandThroughItsSummary) {
    TempFolder folder;
    const std::string preset = folder.write("demo.TQP", boardload::testing::presetFile());
    // The cases without a board come first, before it is started.
    const StopCase cases[] = {
        {"identify --wait, no board", {"identify", "--wait", "30", "--json"}, 0, true},
        // The named devices are not there: the wait looks for them again.
        {"identify --wait, no such MIDI device",
         {"identify", "--midi-out", "Absent", "--midi-in", "Absent", "--wait", "30", "--json"},
         0,
         true},
        {"upload --wait, no such serial device",
         {"upload", preset, "--serial", "/dev/no-such-tty", "--wait", "30", "--json"},
         0,
         true},
        {"reboot --wait, no such serial device",
         {"reboot", "--serial", "/dev/no-such-tty", "--wait", "30"},
         0,
         false},
        {"identify", {"identify"}, 1, false},
        {"identify --json", {"identify", "--json"}, 1, true},
        {"identify --wait", {"identify", "--wait", "30", "--json"}, 2, true},
        {"identify --scan", {"identify", "--scan"}, 1, false},
        {"upload", {"upload", preset, "--json"}, 1, true},
        {"reboot", {"reboot", "--json"}, 1, true},
        {"ports", {"ports"}, 1, false},
    };
    const std::string stopped = "tonquill: Stopped by Ctrl-C while looking for the board.\n";
    // Without devices the window has no board description.
    const std::string jsonSummary =
        R"re(\{"code": null, "device": null, "model": null, "version": null, )re"
        R"re("description": "(No board detected\.)?", )re"
        R"re("result": "Stopped by Ctrl-C while looking for the board\.", "wordsWritten": 0, )re"
        R"re("elapsedSeconds": [0-9.]+, "outcome": "stopped", "exitCode": 6\}\n)re";
    std::optional<Process> sim;
    for (const StopCase& c : cases) {
        if (c.requestsHeard > 0 && !sim) {
            sim.emplace(tonquill({"sim", "--midi", "--no-identity"}));
            ASSERT_NE(sim->waitForLine("MIDI ports: ", std::chrono::seconds(20)), "");
        }
        Process command(tonquill(c.arguments));
        if (!sim) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        for (int heard = 0; heard < c.requestsHeard; ++heard) {
            ASSERT_NE(sim->waitForLine("identity request -> no reply", std::chrono::seconds(20)),
                      "")
                << c.name;
        }
        // The board stays silent for the 400 ms the identity wait lasts.
        command.signal(SIGINT);
        const Finished run = command.finish(std::chrono::seconds(1));
        EXPECT_FALSE(run.timedOut) << c.name;
        EXPECT_EQ(run.exitCode, 6) << c.name << run.out << run.err;
        EXPECT_EQ(run.err, stopped) << c.name;
        EXPECT_THAT(run.out, MatchesFully(c.json ? jsonSummary : std::string())) << c.name;

        const Finished ports = tonquill::testing::run(tonquill({"ports"}));
        EXPECT_EQ(ports.exitCode, 0) << c.name << ports.err;
        if (sim) {
            EXPECT_NE(ports.out.find("Tonquill Sim USB"), std::string::npos) << c.name << ports.out;
            // The board hears the detection of `ports` too.
            sim->waitForLine("identity request -> no reply", std::chrono::seconds(20));
        }
    }
    sim->signal(SIGINT);
    sim->finish(std::chrono::seconds(20));
}

} // namespace
