// The loader's window (offscreen) on the kernel's ALSA sequencer, started as a desktop user
// starts it: the device lists filled from the sequencer, the board found by the automatic choice,
// a preset uploaded through Update. Runs in the test VM only.

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/resources.h"
#include "platform/midi_rtmidi.h"
#include "qt/boardload/qt_dialog_host.h"
#include "qt/boardload/window_clock.h"
#include "testing/quiet_devices.h"
#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace boardload::qt {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

struct Board {
    const char* what;
    std::vector<std::string> simArguments;
    const char* readyLine;  // what `tonquill sim` prints once its link is up
    const char* deviceName; // the start of the devices the window must choose
};

void PrintTo(const Board& board, std::ostream* out) {
    *out << board.what;
}

class AlsaWindow : public ::testing::TestWithParam<Board> {};

TEST_P(AlsaWindow, FindsTheBoardAtStartAndWritesAPresetThroughUpdate) {
    const Board& board = GetParam();
    Process sim(tonquill(board.simArguments));
    ASSERT_NE(sim.waitForLine(board.readyLine, std::chrono::seconds(20)), "");

    platform::RtMidiSystem midi;
    ASSERT_EQ(midi.backend(), platform::RtMidiSystem::Backend::Alsa) << midi.lastError();
    testing::QuietSerial noPorts;
    SteadyClock steadyClock;
    WindowClock clock(steadyClock);
    LinkSystems systems{midi, noPorts, clock};
    DiskFileStore files;
    LoaderDialog loader(systems, files);
    QtDialogHost host(loader, nullptr, &clock.wakeup());
    systems.messages = &host;
    host.initialise();
    host.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window()));

    const auto chosen = [&](int combo) {
        return host.comboItem(combo, host.comboSelection(combo));
    };
    EXPECT_THAT(chosen(IdMidiOutCombo), StartsWith(board.deviceName));
    EXPECT_THAT(chosen(IdMidiInCombo), StartsWith(board.deviceName));
    EXPECT_THAT(loader.session().boardInfoText, HasSubstr("Firmware version= 1.05"));

    testing::TempFolder folder;
    loader.OnFilesDropped({folder.write("demo.TQP", testing::presetFile())});
    qobject_cast<QPushButton*>(host.window().control(IdUpdateButton))->click();
    EXPECT_THAT(host.controlText(IdStatusBox), HasSubstr("0x3A words written into memory in "));
    systems.messages = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, AlsaWindow,
    ::testing::Values(
        // Virtual ports whose name passes the window's preference test.
        Board{"OwnPorts", {"sim", "--midi"}, "MIDI ports: ", "Tonquill Sim USB"},
        // Behind a generic interface, listed after "Midi Through": no name passes the test.
        Board{"BehindAnInterface",
              {"sim", "--rawmidi", "hw:0,0"},
              "raw MIDI device: ",
              "Virtual Raw MIDI 0-0"}),
    [](const ::testing::TestParamInfo<Board>& param) { return std::string(param.param.what); });

} // namespace
} // namespace boardload::qt
