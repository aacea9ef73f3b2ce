// presetedit: the preset editor. One window; closing it ends the program.

#include "presetedit/preset_window.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    try {
        presetedit::PresetWindow window;
        window.show();
        return application.exec();
    } catch (const std::exception& error) {
        // Nothing in the editor throws on purpose; running out of memory is what can get here.
        QMessageBox::critical(nullptr, QString(), QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
