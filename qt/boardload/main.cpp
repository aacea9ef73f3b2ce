// boardload: the loader's window over the machine's MIDI devices and serial ports.
//
//     boardload [--] [PATH] [0xADDR]
//     boardload --version

#include "boardload/disk_files.h"
#include "boardload/startup.h"
#include "platform/machine_serial.h"
#include "platform/midi_rtmidi.h"
#include "qt/boardload/program_icon.h"
#include "qt/boardload/qt_dialog_host.h"
#include "qt/boardload/window_clock.h"
#include "version/window_command_line.h"

#include <QApplication>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = tonquill::exitBeforeWindow("boardload", argc, argv)) {
        return *exitCode;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("boardload"));
    // Wayland and the taskbars match the window to its menu entry, and so to its icon, by this.
    QApplication::setDesktopFileName(QStringLiteral("org.tonquill.boardload"));
    QApplication::setWindowIcon(boardload::qt::programIcon());

    // The arguments Qt leaves in argv, byte for byte (a path need not be valid text), joined
    // back into the one text the start-up splits.
    const std::optional<std::vector<std::string>> arguments =
        tonquill::fileArguments("boardload", "[--] [PATH] [0xADDRESS]", argc, argv);
    if (!arguments) {
        return 1;
    }

    platform::RtMidiSystem midi;
    platform::MachineSerialSystem serial;
    boardload::SteadyClock steadyClock;
    boardload::qt::WindowClock clock(steadyClock);
    boardload::LinkSystems systems{midi, serial, clock};
    boardload::DiskFileStore files;
    return boardload::runLoader(boardload::CommandLineText(*arguments), systems, files,
                                [&clock](boardload::Dialog& mainWindow) {
                                    boardload::qt::QtDialogHost host(mainWindow, nullptr,
                                                                     &clock.wakeup());
                                    return host.run();
                                });
}
