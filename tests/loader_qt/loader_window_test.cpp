// The loader's own window on the Qt host, over the simulated board in virtual time: what the
// user sees of dialog 102, a file dropped on it, an Update, and About opened from it.

#include "boardload/about_dialog.h"
#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/read_back_dialog.h"
#include "boardload/resources.h"
#include "qt/boardload/dialog_units.h"
#include "qt/boardload/eliding_combo_box.h"
#include "qt/boardload/qt_dialog_host.h"
#include "qt/boardload/window_clock.h"
#include "sim/in_process_board.h"
#include "testing/upload_files.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace boardload::qt {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Runs the real loader dialog in a real Qt window against a simulated board in the same process,
// and checks what the controls show and what the board's memory holds afterwards. The fixture's
// members form a chain of clock, board, systems, dialog and host, each built from those declared
// before it, so their order matters. Its tests open the window first and then send it events. A
// dialog that blocks its caller is handled by a timer queued before the call that opens it. The
// last two tests use a separate bundle in real time, because they need a press to arrive while a
// transfer is waiting.
class LoaderWindowTest : public ::testing::Test {
protected:
    LoaderWindowTest() : bench(sim::InProcessOptions{}, clock) {}

    // The window as it appears: initialised, then shown.
    DialogWindow& openWindow() {
        // Initialising comes first, so the window already has its filled lists and the board's
        // details when it appears. The exposure check is an EXPECT because the ASSERT macros
        // return without a value and this method returns a reference.
        host.initialise();
        host.window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host.window()));
        return host.window();
    }

    // Plays a whole drag as Qt delivers it, the enter event and then the drop, both from the same
    // data. The events are sent rather than posted, so the dialog has handled the file by the time
    // this returns, and the data on the stack outlives both.
    void dropFile(const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        const QPointF at(10, 10);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&host.window(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&host.window(), &drop);
    }

    // The clock stands before the bench, whose constructor takes it. Members are built in this
    // order and destroyed in reverse, so the host goes before the dialog it was given.
    SimulatedClock clock;
    sim::InProcessBoard bench;
    LinkSystems systems{bench.systems()};
    DiskFileStore files;
    LoaderDialog loader{systems, files};
    QtDialogHost host{loader, nullptr};
    testing::TempFolder folder;
};

TEST_F(LoaderWindowTest, EveryControlOfTheTemplateIsAtItsPlace) {
    DialogWindow& window = openWindow();
    const DialogTemplate& layout = *findDialogTemplate(IdLoaderDialog);
    // The expected pixels are worked out from the window's own font, so the test holds whatever
    // font the machine supplies.
    const DialogUnits units = dialogUnitsOf(window.font());
    EXPECT_EQ(window.windowTitle().toStdString(), "Quendal Tonquill Loader");
    for (const ControlTemplate& control : layout.controls) {
        // A control without an identifier cannot be looked up in the window.
        if (control.id == IdNone) {
            continue;
        }
        SCOPED_TRACE(control.id);
        const QWidget* widget = window.control(control.id);
        ASSERT_NE(widget, nullptr);
        const QRect place = toQRect(units.toPixels(control.rect));
        // Place and width are compared, not the height, which the host's own layout test covers
        // for the kinds that keep it.
        EXPECT_EQ(widget->pos(), place.topLeft());
        EXPECT_EQ(widget->width(), place.width());
    }
    // Never shown by the window.
    for (const int id : {IdMidiOpenTest, IdReadBackButton, IdProgressBar}) {
        // isHidden reads the control's own flag, so it tells a control hidden on purpose from one
        // that is merely covered.
        EXPECT_TRUE(window.control(id)->isHidden()) << id;
    }
    // The start filled the lists and found the simulated board.
    EXPECT_GT(host.comboCount(IdMidiOutCombo), 0);
    EXPECT_EQ(host.comboItem(IdMemoryTypeCombo, 1), "- Flash -");
    EXPECT_THAT(host.controlText(IdBoardInfo), HasSubstr("Firmware version= 1.05"));
    EXPECT_EQ(host.controlText(IdFileNameLine), text(Text::NoFileSelected));
    EXPECT_EQ(host.controlText(IdDestinationField), "0x0");
}

// The closed serial list shows a usual entry whole, and of a longer one at least its COM name and
// the device's own name, within the box's text field.
TEST_F(LoaderWindowTest, TheClosedSerialListShowsItsEntryWithinItsBox) {
    DialogWindow& window = openWindow();
    auto* list = dynamic_cast<ElidingComboBox*>(window.control(IdSerialCombo));
    ASSERT_NE(list, nullptr);
    // An entry marked false is checked at its two ends only, so it would also pass if the box had
    // room for all of it.
    const struct {
        std::string entry;
        bool whole;
    } cases[] = {
        {"COM1 (/dev/ttyS0)", true},
        {"COM2 (/dev/ttyUSB0)", false},
        {"COM9 (/dev/ttyACM1)", false},
        {"COM10 (/dev/ttyUSB10)", false},
        {"COM10 (/dev/a/long/way/to/ttyACM10)", false},
    };
    for (const auto& [entry, whole] : cases) {
        SCOPED_TRACE(entry);
        // The list is emptied each time, so the entry under test is at index 0.
        host.comboClear(IdSerialCombo);
        host.comboAdd(IdSerialCombo, entry);
        host.comboSelect(IdSerialCombo, 0);
        const QString shown = list->shownText();
        QStyleOptionComboBox option;
        // The style works out the text field from the list's present size and state, which leaves
        // out the arrow and the frame.
        option.initFrom(list);
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        EXPECT_LE(list->fontMetrics().horizontalAdvance(shown), field.width())
            << shown.toStdString();
        if (whole) {
            EXPECT_EQ(shown.toStdString(), entry);
        } else {
            // For "COM2 (/dev/ttyUSB0)" the text must start with "COM2 (" and end with "ttyUSB0)",
            // closing bracket included; what lies between may be shortened.
            const std::string device = entry.substr(entry.rfind('/') + 1);
            EXPECT_THAT(shown.toStdString(), StartsWith(entry.substr(0, entry.find('(') + 1)));
            EXPECT_THAT(shown.toStdString(), EndsWith(device));
        }
    }
}

TEST_F(LoaderWindowTest, ADroppedFileBecomesTheChosenFile) {
    openWindow();
    // The space in the name shows that the path survives the trip through a URL and back.
    const std::string path = folder.write("my preset.TQP", testing::presetFile());
    dropFile(path);
    EXPECT_EQ(loader.session().filePath, path);
    // The address is checked twice, as the number in the session and as the text in the field, so
    // the two cannot drift apart unnoticed.
    EXPECT_EQ(loader.session().destinationAddress, 0x70000u);
    EXPECT_EQ(host.controlText(IdDestinationField), "0x70000");
    EXPECT_THAT(host.controlText(IdStatusBox), HasSubstr("Size: 0x3A words\n"));
}

TEST_F(LoaderWindowTest, AnUpdateThroughTheBoardFillsTheStatusBox) {
    openWindow();
    const testing::Bytes preset = testing::presetFile();
    dropFile(folder.write("my.TQP", preset));
    // Space presses the button that has the focus. The update runs inside the key click, so the
    // status box holds the final text when it returns.
    host.window().control(IdUpdateButton)->setFocus();
    QTest::keyClick(host.window().control(IdUpdateButton), Qt::Key_Space);

    // Both forms of the elapsed time are allowed for the write and for the erasure. MatchesRegex
    // must match the whole text, so a leftover progress message would fail it.
    const std::string elapsed = "(in less than 1 second|in [0-9]+ s)";
    EXPECT_THAT(host.controlText(IdStatusBox),
                MatchesRegex("0x3A words written into memory " + elapsed + " \\(erased " + elapsed +
                             "\\)"));
    // A word in the board's memory takes its low byte from the file first: bytes 0x34, 0x12 would
    // read back as 0x1234.
    EXPECT_EQ(bench.board().memory().wordAt(0x70000), preset[0] | preset[1] << 8);
    EXPECT_TRUE(host.window().control(IdProgressBar)->isHidden());
    EXPECT_TRUE(host.window().isVisible());
}

TEST_F(LoaderWindowTest, AboutOpenedFromTheWindowRevealsItsExpertControls) {
    openWindow();
    bool aboutSeen = false;
    // Queued before F1 is pressed, because that key click does not return until About is closed.
    // The timer fires inside About's own event loop.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<DialogWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        aboutSeen = true;
        EXPECT_EQ(about->parentWidget(), &host.window());
        EXPECT_EQ(about->windowTitle().toStdString(), "About Quendal Q4 Upload");
        EXPECT_THAT(qobject_cast<QLabel*>(about->control(IdAboutBoardText))->text().toStdString(),
                    HasSubstr("Firmware version= 1.05"));
        for (const int id : {IdPacketSizeField, IdPacketSizeLabel, IdSyxIdButton}) {
            EXPECT_TRUE(about->control(id)->isHidden()) << id;
        }
        // A press on the version text, which lets presses through to the dialog.
        QWidget* version = about->control(IdAboutVersionText);
        // The click goes to the native window and not to the label, so Qt itself decides which
        // widget gets it. Sent straight to the label, it would not show that presses pass through.
        QTest::mouseClick(about->windowHandle(), Qt::LeftButton, {}, version->geometry().center());
        for (const int id : {IdPacketSizeField, IdPacketSizeLabel, IdSyxIdButton}) {
            EXPECT_FALSE(about->control(id)->isHidden()) << id;
        }
        EXPECT_TRUE(about->control(IdAboutBoardText)->isHidden());
        // Closing About ends its event loop and lets the F1 key click below return.
        QTest::keyClick(about, Qt::Key_Escape);
    });
    QTest::keyClick(&host.window(), Qt::Key_F1);
    // Without this flag the test would pass if About had not opened, since the checks in the timer
    // would not have run.
    EXPECT_TRUE(aboutSeen);
    EXPECT_TRUE(host.window().isVisible());
}

TEST_F(LoaderWindowTest, ReadBackRunsOverTheWindowAndItsSaveDialogOverReadBack) {
    openWindow();
    const std::string target = folder.pathOf("image.bin");
    bool chooserSeen = false;
    // Two timers are nested because two dialogs are: the outer one runs in the read-back dialog's
    // loop, the inner one in the file chooser's loop, which the click below starts. They unwind in
    // reverse, so the chosen name can be checked as soon as that click returns.
    QTimer::singleShot(0, [&] {
        auto* readBack = qobject_cast<DialogWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(readBack, nullptr);
        EXPECT_EQ(readBack->parentWidget(), &host.window());
        EXPECT_EQ(readBack->windowTitle().toStdString(), "Readback onboard memory");
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            chooserSeen = true;
            EXPECT_EQ(chooser->parentWidget(), readBack);
            EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_FALSE(chooser->testOption(QFileDialog::DontConfirmOverwrite));
            chooser->selectFile(QString::fromStdString(target));
            // QFileDialog declares accept as protected, while in QDialog it is public. The call is
            // virtual, so the chooser's own version still runs.
            static_cast<QDialog*>(chooser)->accept();
        });
        qobject_cast<QPushButton*>(readBack->control(IdChooseTargetButton))->click();
        // A path of up to 50 characters is shown whole. A longer one keeps its first 17 and last
        // 30 around three dots, 50 in all: a path of 60 characters loses 13 from its middle.
        EXPECT_EQ(qobject_cast<QLabel*>(readBack->control(IdTargetFileText))->text().toStdString(),
                  target.size() <= 50
                      ? target
                      : target.substr(0, 17) + "..." + target.substr(target.size() - 30));
        readBack->close();
    });
    // The window never shows its ReadBack button; its command still opens the dialog.
    qobject_cast<QPushButton*>(host.window().control(IdReadBackButton))->click();
    EXPECT_TRUE(chooserSeen);
    EXPECT_TRUE(host.window().isVisible());
}

// As boardload runs: the board in real time, and the window's clock, whose waits run the event
// loop.
struct RealTimeWindow {
    // The constructor leaves the window initialised, shown and ready for input. The default board
    // will do for a test that doesn't depend on the board's model or restart time.
    explicit RealTimeWindow(sim::BoardConfig config = {})
        : bench(sim::InProcessOptions{.config = config, .realTime = true}) {
        host.initialise();
        host.window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host.window()));
    }

    sim::InProcessBoard bench;
    WindowClock clock{bench.clock()};
    LinkSystems systems{bench.midi(), bench.serial(), clock};
    DiskFileStore files;
    LoaderDialog loader{systems, files};
    // The host is given the clock's wakeup, which the fixture above does without, so that a cancel
    // asked for in the window can reach a wait in progress.
    QtDialogHost host{loader, nullptr, &clock.wakeup()};
    testing::TempFolder folder;
};

TEST(LoaderWindowInRealTime, EscapeDuringAnUpdateAsksAndAbortsWithoutClosingTheWindow) {
    RealTimeWindow shown;
    QtDialogHost& host = shown.host;
    shown.loader.OnFilesDropped({shown.folder.write("my.TQP", testing::presetFile())});
    // Pressed while the transfer runs: it waits in the queue for the transfer's first wait.
    QCoreApplication::postEvent(&host.window(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The question comes at the poll after that wait; the timers fire in every pass until then.
    std::string asked;
    // The limit of 1000 passes keeps the timers from queuing each other for ever if no question
    // comes; the text then stays empty and the comparison below fails.
    int polls = 0;
    // The function queues itself again by name, so it is a std::function held outside the timers,
    // and it must live until the click on Update has returned.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (++polls < 1000) {
                QTimer::singleShot(0, answer);
            }
            return;
        }
        // The text is copied before the click, which closes the box.
        asked = box->text().toStdString();
        EXPECT_EQ(box->windowTitle().toStdString(), ApplicationTitle);
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, answer);
    // The whole update runs inside this click, question and abort included, so the checks below
    // see the finished state.
    qobject_cast<QPushButton*>(host.window().control(IdUpdateButton))->click();

    EXPECT_EQ(asked, "Abort update process ?");
    EXPECT_THAT(host.controlText(IdStatusBox), HasSubstr("Update aborted by user"));
    EXPECT_TRUE(host.window().isVisible());
    EXPECT_TRUE(host.isControlEnabled(IdUpdateButton));
}

// Escape in the wait for a board restarting on its new firmware ends the wait: the look for the
// board is left out, and the window says so.
TEST(LoaderWindowInRealTime, EscapeInTheRestartWaitLeavesTheRestartUnchecked) {
    // With a restart of 1000 ms and a look every 5 ms, the timer below has about 200 chances to
    // see the waiting text.
    RealTimeWindow shown(sim::BoardConfig{.device = 25, .model = 35, .restartMillis = 1000});
    QtDialogHost& host = shown.host;
    shown.loader.OnFilesDropped({shown.folder.write("fw.bin", testing::firmwareImage("V2.01"))});
    // Goes ahead at every question, and presses Escape once the restart wait has begun.
    bool escaped = false;
    // A repeating timer, unlike the single shots above, answers however many questions the update
    // asks.
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The button is null if the box has no Yes, and Ok is pressed instead.
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
        } else if (!escaped &&
                   host.controlText(IdStatusBox) == text(Text::WaitingForFirmwareStart)) {
            // Set before the event is posted, since the waiting text may still stand at the next
            // tick and a second Escape would follow.
            escaped = true;
            QCoreApplication::postEvent(
                &host.window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    presser.start(5);
    qobject_cast<QPushButton*>(host.window().control(IdUpdateButton))->click();

    ASSERT_TRUE(escaped);
    // Both the result and its restart part may be absent, so they are asserted before the lines
    // below read through them.
    ASSERT_TRUE(shown.loader.session().updateResult &&
                shown.loader.session().updateResult->restart);
    EXPECT_EQ(shown.loader.session().updateResult->restart->outcome, Outcome::RestartNotChecked);
    const std::string status = host.controlText(IdStatusBox);
    // The write itself was complete, all 0x200 (512) words of it. Escape gave up only the check
    // that follows it.
    EXPECT_THAT(status, StartsWith("0x200 words written into memory "));
    EXPECT_THAT(status, EndsWith("\nStopped while the board restarts: which firmware it runs now "
                                 "was not checked."));
    EXPECT_TRUE(host.window().isVisible());
    EXPECT_TRUE(host.isControlEnabled(IdUpdateButton));
}

} // namespace
} // namespace boardload::qt
