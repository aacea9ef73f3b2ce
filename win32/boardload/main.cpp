// boardload.exe: the loader's window over the machine's MIDI devices and COM ports.
//
//     boardload [--] [PATH] [0xADDR]
//     boardload --version

#include "boardload/disk_files.h"
#include "boardload/startup.h"
#include "platform/machine_serial.h"
#include "platform/midi_rtmidi.h"
#include "version/window_command_line.h"
#include "win32/boardload/win32_dialog_host.h"
#include "win32/boardload/window_clock.h"
#include "win32/common/windowed_start.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    tonquill::win32::sayToParentConsole();
    const tonquill::win32::CommandLine command;
    if (const std::optional<int> exitCode =
            tonquill::exitBeforeWindow("boardload", command.argc(), command.argv())) {
        return *exitCode;
    }
    const std::optional<std::vector<std::string>> files = tonquill::fileArguments(
        "boardload", "[--] [PATH] [0xADDRESS]", command.argc(), command.argv());
    if (!files) {
        return 1;
    }

    platform::RtMidiSystem midi;
    platform::MachineSerialSystem serial;
    boardload::SteadyClock steadyClock;
    boardload::win32::WindowClock clock(steadyClock);
    boardload::LinkSystems systems{midi, serial, clock};
    boardload::DiskFileStore store;
    return boardload::runLoader(boardload::CommandLineText(*files), systems, store,
                                [&clock](boardload::Dialog& mainWindow) {
                                    boardload::win32::Win32DialogHost host(mainWindow, nullptr,
                                                                           &clock.wakeup());
                                    const int result = host.run();
                                    if (result < 0) {
                                        std::fprintf(stderr, "boardload: no window could be "
                                                             "made on this desktop\n");
                                    }
                                    return result;
                                });
}
