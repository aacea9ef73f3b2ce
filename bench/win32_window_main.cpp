// boardload.exe's window under Wine, as win32/boardload/main.cpp builds it (LoaderDialog on
// Win32DialogHost, WindowClock whose waits run the window's messages), over the simulated board
// in this process in real time, behind a MIDI cable: the time from the process's start to the
// board found, the CPU of a wait with nothing to do, and the CPU of one Update of FILE.
//
//     tonquill_win32_window FILE [WAIT_SECONDS]

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "sim/in_process_board.h"
#include "win32/boardload/dialog_messages.h"
#include "win32/boardload/win32_dialog_host.h"
#include "win32/boardload/window_clock.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace {

double seconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 1e7;
}

// The process's CPU time (user and system), and its start.
struct ProcessTimes {
    double cpu;
    double created;
};

ProcessTimes processTimes() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return {seconds(kernel) + seconds(user), seconds(created)};
}

double now() {
    FILETIME time;
    GetSystemTimePreciseAsFileTime(&time);
    return seconds(time);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tonquill_win32_window FILE [WAIT_SECONDS]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int waitSeconds = argc > 2 ? std::stoi(argv[2]) : 5;

    sim::InProcessBoard bench(
        sim::InProcessOptions{.midiSpeed = sim::LinkSpeed::midiCable(), .realTime = true});
    boardload::win32::WindowClock clock(bench.clock());
    boardload::LinkSystems systems{bench.midi(), bench.serial(), clock};
    boardload::DiskFileStore files;
    boardload::LoaderDialog loader(systems, files);
    boardload::win32::Win32DialogHost host(loader, nullptr, &clock.wakeup());
    host.initialise();
    ShowWindow(host.window(), SW_SHOW);
    boardload::win32::runPendingMessages();
    const double found = now() - processTimes().created;
    std::printf("board found: %s\n", host.controlText(boardload::IdBoardInfo).c_str());
    std::printf("start to board found: %.3f s\n", found);

    ProcessTimes before = processTimes();
    double start = now();
    clock.waitUntil(clock.milliseconds() + static_cast<std::uint32_t>(waitSeconds * 1000),
                    clock.wakeup().generation());
    double wall = now() - start;
    std::printf("wait with nothing to do: %.3f s of CPU in %.3f s (%.4f)\n",
                processTimes().cpu - before.cpu, wall, (processTimes().cpu - before.cpu) / wall);

    loader.OnFilesDropped({file});
    before = processTimes();
    start = now();
    loader.OnCommand(boardload::IdUpdateButton, boardload::Notification::Clicked);
    wall = now() - start;
    std::printf("update: %s\n", host.controlText(boardload::IdStatusBox).c_str());
    std::printf("update: %.3f s of CPU in %.3f s (%.4f)\n", processTimes().cpu - before.cpu, wall,
                (processTimes().cpu - before.cpu) / wall);
    return 0;
}
