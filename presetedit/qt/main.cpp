// presetedit: the preset editor. One window; closing it ends the program.
//
//     presetedit [FILE]       the window, with FILE loaded as its Load button would
//     presetedit --version

#include "presetedit/qt/preset_window.h"
#include "version/version.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    // Before the application object, which needs a display.
    if (tonquill::printVersionIfAsked("presetedit", argc, argv)) {
        return 0;
    }
    QApplication application(argc, argv);
    // Wayland and the taskbars match the window to its menu entry, and so to its icon, by this.
    QApplication::setDesktopFileName(QStringLiteral("org.tonquill.presetedit"));
    try {
        presetedit::PresetWindow window;
        // The arguments Qt leaves: a file manager opens a preset with its path.
        if (argc > 1) {
            window.openAtStart(QFile::decodeName(argv[1]));
        }
        window.show();
        return application.exec();
    } catch (const std::exception& error) {
        // Nothing in the editor throws on purpose; running out of memory is what can get here.
        QMessageBox::critical(nullptr, QString(), QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
