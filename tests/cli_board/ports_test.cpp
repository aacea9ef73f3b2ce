// `tonquill ports` on a machine without any MIDI system to talk to: no ALSA sequencer here, and
// a JACK server name under which none runs.

#include "tests/cli_board/process.h"

#include <gtest/gtest.h>

namespace {

TEST(Ports, WithoutAnyMidiTheWindowsTextsStandInTheLists) {
    tonquill::testing::ProcessOptions options;
    options.environment = {"JACK_DEFAULT_SERVER=tonquill-no-server-here", "JACK_NO_START_SERVER=1"};
    const tonquill::testing::Finished run =
        tonquill::testing::run(tonquill::testing::tonquill({"ports"}), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("MIDI outputs:\n     No MIDI OUT device installed on the system. "
                           "Please check your configuration.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("MIDI inputs:\n     No MIDI IN device available !\n"), std::string::npos)
        << run.out;
    // Serial ports the machine has may be marked; no MIDI device is.
    const std::size_t serial = run.out.find("Serial ports:\n");
    ASSERT_NE(serial, std::string::npos);
    EXPECT_EQ(run.out.substr(0, serial).find('*'), std::string::npos) << run.out;
}

TEST(Ports, JsonWithoutAnyMidiHasEmptyMidiListsAndNoMidiChoice) {
    tonquill::testing::ProcessOptions options;
    options.environment = {"JACK_DEFAULT_SERVER=tonquill-no-server-here", "JACK_NO_START_SERVER=1"};
    const tonquill::testing::Finished run =
        tonquill::testing::run(tonquill::testing::tonquill({"ports", "--json"}), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("{\"midiOutputs\": [], \"midiInputs\": [], \"serialPorts\": [", 0), 0u)
        << run.out;
    // Whatever serial ports the machine has, the choice is none of the MIDI devices.
    EXPECT_NE(run.out.find("\"midiOutput\": null, \"midiInput\": null, "), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("\"link\": \"midi\""), std::string::npos) << run.out;
}

} // namespace
