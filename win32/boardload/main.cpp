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
#include "win32/common/utf16.h"

#include <cstdio>
#include <optional>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The program's arguments in UTF-8, its name first.
std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(tonquill::win32::toUtf8(wide[i]));
    }
    LocalFree(wide);
    return result;
}

// A windowed program has no console of its own: what it says for --version or about a wrong
// option goes to the console it was started from, unless its output goes elsewhere already.
void sayToParentConsole() {
    if (GetStdHandle(STD_ERROR_HANDLE) != nullptr || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    std::FILE* ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    sayToParentConsole();
    const std::vector<std::string> words = arguments();
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    const int argc = static_cast<int>(argv.size());
    if (const std::optional<int> exitCode =
            tonquill::exitBeforeWindow("boardload", argc, argv.data())) {
        return *exitCode;
    }
    const std::optional<std::vector<std::string>> files =
        tonquill::fileArguments("boardload", "[--] [PATH] [0xADDRESS]", argc, argv.data());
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
                                    return host.run();
                                });
}
