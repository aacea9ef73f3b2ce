#pragma once
// Boards that go away: `tonquill sim` as a process of its own, on MIDI ports, a raw MIDI device
// or a pseudo-terminal, killed in the middle of a transfer as a pulled cable leaves it (no goodbye,
// its ports and its terminal simply gone); and the loader window on the real adapters, driven by
// the scripted host, with the board vanishing between two packets.

#include "boardload/clock.h"
#include "boardload/disk_files.h"
#include "boardload/link.h"
#include "boardload/loader_dialog.h"
#include "testing/scripted_host.h"
#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vanish {

using boardload::testing::Bytes;

// The port name the simulated board's MIDI ports carry; "USB" makes the window prefer them.
constexpr const char* BoardPortName = "Tonquill Sim USB";

// The raw MIDI device of the test VM where the board's cable would be; the loader reaches it
// through the sequencer client of the same virtual device.
constexpr const char* BoardRawMidiDevice = "hw:0,0";
constexpr const char* BoardInterfaceName = "Virtual Raw MIDI 0-0";

class BoardProcess {
public:
    enum class Link { Midi, RawMidi, Serial };

    // `tonquill sim` with the options, until its ports are up (or 20 s have passed).
    BoardProcess(Link link, std::vector<std::string> options);
    bool ready() const { return up; }
    // The pseudo-terminal the loader opens; empty on MIDI.
    const std::string& serialPath() const { return path; }
    // Killed at once; returns when the process is gone, with what it had logged.
    std::string vanish();

private:
    tonquill::testing::Process process;
    std::string path;
    bool up = false;
};

// 0x10000 words of data that no file check takes for anything but plain data: long enough that
// a transfer in small packets is still under way when the board goes.
Bytes longPlainFile();

// The loader window over the given systems and the real clock.
class RealLoader {
public:
    RealLoader(boardload::MidiSystem& midi, boardload::SerialSystem& serial);

    boardload::LoaderDialog& window() { return *dialog; }
    boardload::testing::ScriptedHost& host() { return scripted; }

    // Drops the file, types the destination, sets the packet size as the About dialog does and
    // presses Update; returns the result line. With vanishAfterPackets, `vanish` runs once that
    // many packets have been accepted, between them and the next.
    std::string upload(const std::string& path, const std::string& destination,
                       std::uint32_t packetSize, unsigned vanishAfterPackets = 0,
                       std::function<void()> vanish = {});
    // The Refresh button: device lists anew, then a detection.
    void refresh();

private:
    boardload::SteadyClock clock;
    boardload::testing::ScriptedHost scripted;
    boardload::DiskFileStore files;
    std::unique_ptr<boardload::LoaderDialog> dialog;
};

// What every vanishing test does, on whichever link: the files, an upload through the window
// while the board vanishes, finding the board again, and `tonquill upload` while it vanishes.
class VanishTest : public ::testing::Test {
protected:
    // The long file in 16-word packets, the board vanishing once the fifth has been accepted:
    // the timeout at the sixth, the window idle and its link closed. Returns the board's log.
    std::string uploadWhileTheBoardVanishes(RealLoader& loader, BoardProcess& board);
    // Refresh finds nothing while the board is away; once `comeBack` has started it again (with
    // firmware 2.01), Refresh finds it and it takes a preset.
    void expectTheBoardFoundAgain(RealLoader& loader,
                                  const std::function<std::unique_ptr<BoardProcess>()>& comeBack);
    // `tonquill upload` of the long file over the link, the board vanishing once packets are
    // under way: exit code 5 with the timeout.
    void expectUploadFailsWithFive(BoardProcess& board, const std::vector<std::string>& link,
                                   const std::string& packetSize);

    boardload::testing::TempFolder folder;
    std::string longFile = folder.write("long.bin", longPlainFile());
    std::string preset = folder.write("after.TQP", boardload::testing::presetFile());
};

// A result line with elapsed times in it, against a pattern where "%T" stands for each of them.
bool matchesWithElapsed(const std::string& text, const std::string& pattern);

} // namespace vanish
