// presetedit: the preset editor. One window; closing it ends the program.
//
//     presetedit [--] [FILE]  the window, with FILE loaded as its Load button would
//     presetedit --version

#include "qt/presetedit/preset_window.h"
#include "version/window_command_line.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <exception>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = tonquill::exitBeforeWindow("presetedit", argc, argv)) {
        return *exitCode;
    }
    QApplication application(argc, argv);
    // What Qt leaves of the command line.
    const std::optional<std::vector<std::string>> files =
        tonquill::fileArguments("presetedit", "[--] [FILE]", argc, argv);
    if (!files) {
        return 1;
    }
    // Wayland and the taskbars match the window to its menu entry, and so to its icon, by this.
    QApplication::setDesktopFileName(QStringLiteral("org.tonquill.presetedit"));
    try {
        presetedit::PresetWindow window;
        // A file manager opens a preset with its path.
        if (!files->empty()) {
            window.openAtStart(QFile::decodeName(files->front().c_str()));
        }
        window.show();
        return application.exec();
    } catch (const std::exception& error) {
        // Nothing in the editor throws on purpose; running out of memory is what can get here.
        QMessageBox::critical(nullptr, QString(), QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
