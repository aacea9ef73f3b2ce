// The Qt host on its own, with a dialog that records what reaches it: how the templates are
// built, how the user's actions are routed, and the host's services.

#include "boardload/resources.h"
#include "qt/boardload/dialog_units.h"
#include "qt/boardload/file_dialog.h"
#include "qt/boardload/qt_dialog_host.h"
#include "qt/boardload/window_clock.h"
#include "testing/fake_systems.h"
#include "testing/recording_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace boardload::qt {
namespace {

using testing::RecordingDialog;

// A shown window of one template, with its dialog.
struct ShownDialog {
    // The callback is stored before the host is initialised, because initialising is what calls
    // it. A test that passes no wakeup gets a host without a target for cancel requests.
    explicit ShownDialog(int templateId, std::function<void(DialogHost&)> onInit = {},
                         Wakeup* cancelTo = nullptr)
        : dialog(templateId), host(dialog, nullptr, cancelTo) {
        dialog.onInit = std::move(onInit);
        host.initialise();
        host.window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host.window()));
    }

    QWidget* control(int id) { return host.window().control(id); }
    // A press and release at the control's centre, delivered through the window as a user's
    // click is, so that what lets presses through does.
    void clickAt(int id) {
        QWidget* widget = control(id);
        // The centre is converted from the control's coordinates to the window's, so this also
        // works for a control that sits inside another widget.
        const QPoint centre = widget->mapTo(&host.window(), widget->rect().center());
        QTest::mouseClick(host.window().windowHandle(), Qt::LeftButton, {}, centre);
    }
    void clickAt(QPoint windowPoint) {
        QTest::mouseClick(host.window().windowHandle(), Qt::LeftButton, {}, windowPoint);
    }

    // The dialog is declared before the host, which takes it in its constructor and is destroyed
    // first.
    RecordingDialog dialog;
    QtDialogHost host;
};

// Acts on the modal window or menu that opens next, once its own event loop runs.
void onNextModal(std::function<void(QWidget&)> action) {
    // Call this before the line that opens the window, since that line blocks until the window
    // closes. The action is moved into the timer, but whatever it captures by reference must still
    // be alive when the timer fires.
    QTimer::singleShot(0, [action = std::move(action)] {
        // The popup is asked for first because an open menu is a popup in Qt and not the active
        // modal widget.
        QWidget* modal = QApplication::activePopupWidget() != nullptr
                             ? QApplication::activePopupWidget()
                             : QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(*modal);
    });
}

TEST(DialogLayout, ControlsSitAtTheirTemplatePlacesInDialogUnitsOfTheFont) {
    for (const int templateId : {IdAboutDialog, IdLoaderDialog, IdReadBackDialog}) {
        SCOPED_TRACE(templateId);
        // The window is neither initialised nor shown here: constructing the host is enough to
        // build the controls, and these checks see them before a dialog has changed them.
        RecordingDialog dialog(templateId);
        QtDialogHost host(dialog, nullptr);
        const DialogTemplate& layout = *findDialogTemplate(templateId);
        const DialogUnits units = dialogUnitsOf(host.window().font());
        EXPECT_EQ(host.window().windowTitle().toStdString(), layout.caption);
        EXPECT_EQ(host.window().size(),
                  QSize(units.toPixelsX(layout.width), units.toPixelsY(layout.height)));
        for (const ControlTemplate& control : layout.controls) {
            // Icons are left out along with the controls that have no identifier.
            if (control.id == IdNone || control.kind == ControlKind::Icon) {
                continue;
            }
            SCOPED_TRACE(control.id);
            const QWidget* widget = host.window().control(control.id);
            ASSERT_NE(widget, nullptr);
            const QRect expected = toQRect(units.toPixels(control.rect));
            EXPECT_EQ(widget->pos(), expected.topLeft());
            EXPECT_EQ(widget->width(), expected.width());
            // A drop-down list is held to its place and width only. In a Windows dialog template
            // its height also counts the opened list, which the closed widget does not occupy.
            if (control.kind != ControlKind::DropDownList) {
                EXPECT_EQ(widget->height(), expected.height());
            }
            // Each style is one bit of a mask. The hidden flag is the control's own, so it can be
            // read although the window has not been shown.
            EXPECT_EQ(widget->isHidden(), (control.style & StyleHidden) != 0);
            EXPECT_EQ(widget->isEnabled(), (control.style & StyleDisabled) == 0);
            EXPECT_EQ(host.controlText(control.id), control.text);
        }
    }
}

TEST(DialogLayout, DialogUnitsAreMeasuredOnTheFontsLettersAndLineHeight) {
    QFont font(QStringLiteral("DejaVu Sans"), 8);
    const DialogUnits units = dialogUnitsOf(font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(units.baseHeight(), metrics.height());
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average width, and adding one before halving
    // rounds it. An advance of 338 gives 13, then 14 / 2 = 7, for an average of 6.5.
    EXPECT_EQ(units.baseWidth(), (alphabet / 26 + 1) / 2);
}

TEST(DialogLayout, KindsBecomeTheirWidgets) {
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    DialogWindow& window = host.window();
    EXPECT_NE(qobject_cast<QRadioButton*>(window.control(1000)), nullptr);
    EXPECT_NE(qobject_cast<QComboBox*>(window.control(1016)), nullptr);
    EXPECT_NE(qobject_cast<QProgressBar*>(window.control(1009)), nullptr);
    EXPECT_NE(qobject_cast<QLabel*>(window.control(1021)), nullptr);
    // The default button is the one that Enter presses from elsewhere in the window, so exactly
    // the right one has to carry the mark.
    EXPECT_TRUE(qobject_cast<QPushButton*>(window.control(1025))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(window.control(1008))->isDefault());
    // Markup in a text is shown as it is.
    host.setControlText(1021, "<b>bold</b>");
    // With a label's standard format, Qt would detect the tags and show the word in bold.
    EXPECT_EQ(qobject_cast<QLabel*>(window.control(1021))->textFormat(), Qt::PlainText);
}

TEST(Routing, ClicksSelectionsAndPressesReachTheDialog) {
    ShownDialog shown(IdLoaderDialog);
    // Two entries are needed so that the arrow key below has a next one to move to.
    shown.host.comboAdd(1016, "first");
    shown.host.comboAdd(1016, "second");
    // Drops what the opening of the window recorded, so the list starts with the first click.
    shown.dialog.calls.clear();

    shown.clickAt(1008);         // push button
    shown.clickAt(1000);         // radio button
    shown.clickAt(1022);         // a static text that reports clicks
    shown.clickAt(1021);         // a static text that does not
    shown.clickAt(QPoint(3, 3)); // the dialog's surface
    shown.clickAt(QPoint(        // inside a group box, away from its controls
        shown.control(1028)->x() - 2, shown.control(1028)->y() + 2));
    QTest::keyClick(shown.control(1016), Qt::Key_Down); // the user picks the next entry
    shown.host.comboSelect(1016, 0);                    // by program: no notification
    // Return is typed in the edit field and not on the button, to show that it finds the default
    // button from there.
    shown.control(1011)->setFocus();
    QTest::keyClick(shown.control(1011), Qt::Key_Return); // the default button, Refresh

    // The three background entries are the silent static text, the bare surface and the inside of
    // the group box. The list's selection moved twice but is reported once, for the user's key and
    // not for the program's call.
    const std::vector<std::string> expected{"click 1008",  "click 1000", "click 1022",
                                            "background",  "background", "background",
                                            "select 1016", "click 1025"};
    EXPECT_EQ(shown.dialog.calls, expected);
    EXPECT_TRUE(shown.host.isChecked(1000));
}

TEST(Routing, OkEndsTheRunOnlyWhenTheDialogAcceptsIt) {
    RecordingDialog dialog(IdAboutDialog);
    QtDialogHost host(dialog, nullptr);
    dialog.acceptOk = false;
    int presses = 0;
    // The first press is refused, so the function lets the dialog accept and queues itself again;
    // the second press ends the run. It must be queued before the run starts, because run returns
    // only when the dialog closes.
    std::function<void()> press = [&] {
        ++presses;
        qobject_cast<QPushButton*>(host.window().control(IdOk))->click();
        if (presses == 1) {
            EXPECT_TRUE(host.window().isVisible()); // refused: still open
            dialog.acceptOk = true;
            QTimer::singleShot(0, press);
        }
    };
    QTimer::singleShot(0, press);
    EXPECT_EQ(host.run(), IdOk);
    // Two "ok" entries show that the dialog is asked afresh at each press.
    const std::vector<std::string> expected{"init", "ok", "ok"};
    EXPECT_EQ(dialog.calls, expected);
}

TEST(Routing, EscapeAndTheCloseBoxCancel) {
    for (const bool closeBox : {false, true}) {
        RecordingDialog dialog(IdReadBackDialog);
        QtDialogHost host(dialog, nullptr);
        QTimer::singleShot(0, [&] {
            if (closeBox) {
                host.window().close();
            } else {
                QTest::keyClick(&host.window(), Qt::Key_Escape);
            }
        });
        EXPECT_EQ(host.run(), IdCancel);
        // Either way of leaving is reported to the dialog once, although cancelling also closes
        // the window.
        const std::vector<std::string> expected{"init", "cancel"};
        EXPECT_EQ(dialog.calls, expected);
    }
}

TEST(Routing, TheMenuEntriesAskedForAreOnTheContextMenuAndTheFirstOnF1) {
    // The entries are added while the dialog initialises, the moment at which a real dialog asks
    // for them.
    ShownDialog shown(IdLoaderDialog, [](DialogHost& host) {
        host.appendSystemMenuEntry(0x10, text(Text::AboutMenuEntry));
        host.appendSystemMenuEntry(0x20, "Second");
    });
    shown.dialog.calls.clear();
    QTest::keyClick(&shown.host.window(), Qt::Key_F1);
    // Queued before the request is sent, since the open menu runs its own event loop inside that
    // call.
    onNextModal([](QWidget& menu) {
        auto* asMenu = qobject_cast<QMenu*>(&menu);
        ASSERT_NE(asMenu, nullptr);
        ASSERT_EQ(asMenu->actions().size(), 2);
        EXPECT_EQ(asMenu->actions().front()->text().toStdString(), text(Text::AboutMenuEntry));
        // The last entry is clicked at the centre of its own rectangle, so the second entry is
        // tested and not the one F1 already reached.
        QTest::mouseClick(asMenu, Qt::LeftButton, {},
                          asMenu->actionGeometry(asMenu->actions().back()).center());
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              shown.host.window().mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&shown.host.window(), &request);
    // The codes come back in decimal: 0x10 as 16 from F1, 0x20 as 32 from the menu.
    const std::vector<std::string> expected{"system 16", "system 32"};
    EXPECT_EQ(shown.dialog.calls, expected);

    // A dialog that asks for none has none.
    ShownDialog about(IdAboutDialog);
    about.dialog.calls.clear();
    QTest::keyClick(&about.host.window(), Qt::Key_F1);
    EXPECT_TRUE(about.dialog.calls.empty());
}

TEST(Routing, DroppedFilesReachADialogThatAcceptsThemAsLocalPaths) {
    ShownDialog shown(IdLoaderDialog, [](DialogHost& host) { host.acceptDroppedFiles(true); });
    shown.dialog.calls.clear();
    QMimeData data;
    // Two files are dropped but a single path is expected, the first. Its space checks the
    // conversion from a URL.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a bank.tqb")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/second.tqp"))});
    // A Qt edit field accepts drops by default and would take this one for itself, so the host has
    // to switch that off, as the last check on this window confirms.
    const QPoint at = shown.control(1011)->geometry().center(); // over the edit field too
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&shown.host.window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&shown.host.window(), &drop);
    const std::vector<std::string> expected{"drop /tmp/a bank.tqb"};
    EXPECT_EQ(shown.dialog.calls, expected);
    EXPECT_FALSE(shown.control(1011)->acceptDrops());

    // A dialog that does not ask takes none.
    ShownDialog about(IdAboutDialog);
    // The same data is offered again, so the refusal depends on the dialog and not on what is
    // dropped.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&about.host.window(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST(Controls, SortedListsOrderTheirEntriesInAnyCase) {
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    // The same four names go into both lists, which lets one count drive the loop below for both.
    for (const char* name : {"COM3", "com1", "COM10", "COM2"}) {
        host.comboAdd(1002, name); // sorted
        host.comboAdd(1016, name); // in order of arrival
    }
    std::vector<std::string> sorted;
    std::vector<std::string> unsorted;
    for (int i = 0; i < host.comboCount(1002); ++i) {
        sorted.push_back(host.comboItem(1002, i));
        unsorted.push_back(host.comboItem(1016, i));
    }
    // The order is by character and not by number: "COM10" comes before "COM2" because 1 sorts
    // before 2. Letter case has no influence, so "com1" stays first.
    EXPECT_EQ(sorted, (std::vector<std::string>{"com1", "COM10", "COM2", "COM3"}));
    EXPECT_EQ(unsorted, (std::vector<std::string>{"COM3", "com1", "COM10", "COM2"}));
    // An index past the end clears the selection instead of keeping the old one or stopping at the
    // last entry.
    host.comboSelect(1002, 7);
    EXPECT_EQ(host.comboSelection(1002), -1);
    // Indexes follow the sorted order: 2 is "COM2", although it was added last.
    host.comboSelect(1002, 2);
    EXPECT_EQ(host.controlText(1002), "COM2");
    EXPECT_EQ(host.comboItem(1002, 9), "");
}

TEST(Controls, AListEntryShowsOnOneLineAndKeepsItsText) {
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    const std::string entry = text(Text::NoMidiOutDevice); // two lines
    host.comboAdd(1016, entry);
    host.comboSelect(1016, 0);
    // The model reads back the text it put in, line break included. Only the text in the Qt widget
    // is changed, so code that compares entries is not affected by how they look.
    EXPECT_EQ(host.comboItem(1016, 0), entry);
    EXPECT_EQ(host.controlText(1016), entry);
    EXPECT_FALSE(qobject_cast<QComboBox*>(host.window().control(1016))->itemText(0).contains('\n'));
}

TEST(Controls, ARadioButtonCanLoseItsMarkAndTheGroupStaysExclusive) {
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    host.setChecked(1000, true);
    host.setChecked(1001, true);
    EXPECT_FALSE(host.isChecked(1000));
    // Qt ignores a request to uncheck the marked button of an exclusive group, so the host has to
    // work around that for the mark to go.
    host.setChecked(1001, false);
    EXPECT_FALSE(host.isChecked(1000));
    EXPECT_FALSE(host.isChecked(1001));
    // The pair is marked again after the clearing, to show that the group is still exclusive and
    // was not left switched off.
    host.setChecked(1000, true);
    host.setChecked(1001, true);
    EXPECT_FALSE(host.isChecked(1000));
}

TEST(Controls, ARadioButtonShowsTheMarkTheModelGivesIt) {
    ShownDialog shown(IdLoaderDialog);
    // The widgets are asked directly and not through the host, so the test sees the mark that the
    // user sees.
    const auto* midi = qobject_cast<QRadioButton*>(shown.control(1000));
    const auto* serial = qobject_cast<QRadioButton*>(shown.control(1001));
    shown.clickAt(1000);
    EXPECT_TRUE(midi->isChecked());
    shown.clickAt(1000); // a click on the checked button keeps its mark
    EXPECT_TRUE(midi->isChecked());
    shown.clickAt(1001);
    EXPECT_FALSE(midi->isChecked());
    EXPECT_TRUE(serial->isChecked());
    shown.host.setChecked(1001, false);
    EXPECT_FALSE(serial->isChecked());
}

TEST(Controls, AnArrowKeyMovesTheCheckMarkWithinItsGroupAsAClick) {
    ShownDialog shown(IdLoaderDialog);
    shown.host.setChecked(1000, true);
    shown.control(1000)->setFocus();
    // Cleared after the mark and the focus are set, so that what is recorded comes from the arrow
    // key alone.
    shown.dialog.calls.clear();
    QTest::keyClick(shown.control(1000), Qt::Key_Right);
    EXPECT_TRUE(shown.host.isChecked(1001));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(shown.control(1001))->isChecked());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(shown.control(1000))->isChecked());
    // One click is expected, for the button that gains the mark; the one that loses it reports
    // nothing.
    EXPECT_EQ(shown.dialog.calls, std::vector<std::string>{"click 1001"});
}

// After a rejected value the focus goes back to the field, and what the user types next
// replaces the value rather than adding to it.
TEST(Controls, AnEditGivenTheFocusHasItsTextSelected) {
    ShownDialog shown(IdAboutDialog);
    // The field is made visible first, since a hidden widget cannot take the keyboard focus.
    shown.host.showControl(1026, true);
    shown.host.setControlText(1026, "1");
    shown.host.focusControl(1026);
    QTest::keyClicks(shown.control(1026), QStringLiteral("64"));
    // With the old text unselected, the typed digits would have joined the "1" and given three
    // digits.
    EXPECT_EQ(shown.host.controlText(1026), "64");
}

TEST(Controls, TheProgressBarStaysWithinItsRange) {
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    auto* bar = qobject_cast<QProgressBar*>(host.window().control(1009));
    host.progressSetRange(1009, 0, 3);
    host.progressSetPosition(1009, 1);
    host.progressSetStep(1009, 1);
    // From position 1 the first step gives 2 and the second 3. The third has nowhere to go and
    // leaves the bar at 3, as does a position of 99.
    host.progressStepIt(1009);
    EXPECT_EQ(bar->value(), 2);
    host.progressStepIt(1009);
    host.progressStepIt(1009);
    EXPECT_EQ(bar->value(), 3);
    host.progressSetPosition(1009, 99);
    EXPECT_EQ(bar->value(), 3);
}

struct BoxCase {
    MessageButtons buttons;
    QMessageBox::StandardButton press; // NoButton: Escape
    MessageResult expected;
};

// Each row opens a real message box, which blocks until the queued action answers it. Escape gives
// the most cautious answer the box offers: Cancel, No or Abort, and Ok where there is no other
// button.
TEST(MessageBoxes, TheButtonPressedIsTheResultAndEscapeNeverGoesAhead) {
    const BoxCase cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, MessageResult::Ok},
        {MessageButtons::Ok, QMessageBox::NoButton, MessageResult::Ok},
        {MessageButtons::OkCancel, QMessageBox::Ok, MessageResult::Ok},
        {MessageButtons::OkCancel, QMessageBox::NoButton, MessageResult::Cancel},
        {MessageButtons::YesNo, QMessageBox::Yes, MessageResult::Yes},
        {MessageButtons::YesNo, QMessageBox::NoButton, MessageResult::No},
        {MessageButtons::AbortRetryIgnore, QMessageBox::Retry, MessageResult::Retry},
        {MessageButtons::AbortRetryIgnore, QMessageBox::Ignore, MessageResult::Ignore},
        {MessageButtons::AbortRetryIgnore, QMessageBox::NoButton, MessageResult::Abort},
    };
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    for (const BoxCase& c : cases) {
        onNextModal([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->parentWidget(), &host.window()); // owned by the window
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Warning"));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            // The line break, the tab and the tags must arrive unchanged, so the text is compared
            // as it was passed.
            EXPECT_EQ(box->text(), QStringLiteral("Sure ?\n\t<b>really</b>"));
            if (c.press == QMessageBox::NoButton) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(c.press)->click();
            }
        });
        EXPECT_EQ(
            host.messageBox("Sure ?\n\t<b>really</b>", "Warning", c.buttons, MessageIcon::Warning),
            c.expected);
    }
}

TEST(MessageBoxes, AnEmptyCaptionIsTheApplicationTitle) {
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    onNextModal([](QWidget& modal) {
        EXPECT_EQ(modal.windowTitle().toStdString(), ApplicationTitle);
        // Asking for no icon must leave the box without one, not with a default picture.
        EXPECT_EQ(qobject_cast<QMessageBox*>(&modal)->icon(), QMessageBox::NoIcon);
        qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(
        host.messageBox("Abort update process ?", "", MessageButtons::OkCancel, MessageIcon::None),
        MessageResult::Ok);
}

TEST(FileDialogs, PatternsMatchTheExtensionsInAnyLetterCase) {
    // The filter is in the Windows form: a description and its patterns in turn, separated by
    // bars, with several patterns joined by semicolons and a double bar at the end. These three
    // pairs must give three filters.
    const std::string filter =
        "Tonquill Presets/Soundbanks|*.TQP;*.TQB|Tonquill Q4 Preset Files (*.TQP)|*.TQP|"
        "All Files (*.*)|*.*||";
    const QStringList filters = nameFilters(filter);
    ASSERT_EQ(filters.size(), 3);

    QTemporaryDir folder;
    for (const char* name : {"a.tqp", "B.TQP", "c.Tqb", "d.txt", "noextension"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto matching = [&](int index) {
        // The patterns stand in the last pair of brackets. Descriptions may hold brackets of their
        // own, as "All Files (*.*)" does, so the search starts from the end.
        const QString patterns = filters[index].section(QLatin1Char('('), -1).chopped(1);
        // QDir usually ignores letter case when it matches names. The flag turns that off, so the
        // patterns themselves have to cover both cases.
        return QDir(folder.path())
            .entryList(patterns.split(QLatin1Char(' ')), QDir::Files | QDir::CaseSensitive,
                       QDir::Name);
    };
    // "B.TQP" precedes "a.tqp" because the sort by name puts capitals first.
    EXPECT_EQ(matching(0), (QStringList{"B.TQP", "a.tqp", "c.Tqb"}));
    EXPECT_EQ(matching(1), (QStringList{"B.TQP", "a.tqp"}));
    EXPECT_EQ(matching(2).size(), 5); // "*.*" takes names without a dot too

    // The dialog shows the descriptions as written.
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    onNextModal([](QWidget& modal) {
        // This is the object name of the type list inside Qt's own file dialog, so the lookup
        // works with that dialog and not with one drawn by the desktop.
        auto* types = modal.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->itemText(0), QStringLiteral("Tonquill Presets/Soundbanks"));
        EXPECT_EQ(types->itemText(1), QStringLiteral("Tonquill Q4 Preset Files (*.TQP)"));
        EXPECT_EQ(types->itemText(2), QStringLiteral("All Files (*.*)"));
        qobject_cast<QFileDialog*>(&modal)->reject();
    });
    FileDialogRequest request;
    request.filter = filter;
    // Rejecting the dialog gives an empty optional, which a caller can tell apart from a chosen
    // path.
    EXPECT_EQ(host.fileDialog(request), std::nullopt);
}

TEST(FileDialogs, TheChosenFullPathComesBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bank One.TQB"));
    // Creates the file empty and closes it, so that the chooser has an existing file to pick.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    RecordingDialog dialog(IdLoaderDialog);
    QtDialogHost host(dialog, nullptr);
    onNextModal([&](QWidget& modal) {
        auto* chooser = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->parentWidget(), &host.window());
        chooser->selectFile(path);
        // The cast reaches the public accept of QDialog; the one in QFileDialog is protected.
        static_cast<QDialog*>(chooser)->accept();
    });
    FileDialogRequest request;
    request.filter = "Tonquill Q4 Soundbank Files (*.TQB)|*.TQB||";
    EXPECT_EQ(host.fileDialog(request), path.toStdString());
}

// Notes whether an event of its own has been delivered.
class Delivery final : public QObject {
public:
    // Qt leaves the numbers from QEvent::User upwards to applications, so this type cannot be
    // mistaken for one of its own events.
    static constexpr auto Type = static_cast<QEvent::Type>(QEvent::User + 1);
    bool delivered = false;

protected:
    bool event(QEvent* event) override {
        // Other events keep their normal handling in QObject.
        if (event->type() != Type) {
            return QObject::event(event);
        }
        delivered = true;
        return true;
    }
};

// The loader's clock in the window, and the window whose handler waits on it.
struct WaitingWindow {
    explicit WaitingWindow(int templateId = IdLoaderDialog)
        : clock(steady), shown(templateId, {}, &clock.wakeup()) {}

    // Waits as the loader does, from now for at most `milliseconds`.
    void wait(std::uint32_t milliseconds) {
        // The generation is read before the wait begins, so input that arrives between these two
        // lines still counts as new and ends the wait at once.
        const std::uint64_t seen = clock.wakeup().generation();
        clock.waitUntil(clock.milliseconds() + milliseconds, seen);
    }

    // The order is needed: the window clock is built on the steady clock, and the shown dialog
    // takes the wakeup that lives in the window clock.
    SteadyClock steady;
    WindowClock clock;
    ShownDialog shown;
};

// One press and what should come of it. The event is held as a function that makes it, because the
// event queue deletes a posted event and each run needs a new one.
struct CancelCase {
    const char* name;
    UpdatePhase phase;
    std::function<QEvent*()> event;
    bool cancels;
};

// GoogleTest finds this by its name and prints the case's name in a failure instead of the bytes
// of the struct.
void PrintTo(const CancelCase& cancelCase, std::ostream* out) {
    *out << cancelCase.name;
}

// The caller must post the returned event, which hands it to Qt's queue to delete. A repeated
// press is what a held key sends.
QEvent* escapePress(Qt::KeyboardModifiers modifiers, bool repeated) {
    return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, modifiers, QString(), repeated);
}

class CancelInAWait : public ::testing::TestWithParam<CancelCase> {};

// The user presses while the dialog's handler waits for the board: what comes of it, and the
// window stays either way.
TEST_P(CancelInAWait, EscapeAndTheCloseBoxDuringAnUpdateEndTheWaitAndReachThePoll) {
    const CancelCase& c = GetParam();
    WaitingWindow waiting;
    ShownDialog& shown = waiting.shown;
    bool requested = false;
    // Starts with a value that neither outcome expects, so a handler that did not run cannot pass
    // for one that polled nothing.
    PendingMessage polled = PendingMessage::Other;
    shown.dialog.onCommand = [&](int) {
        // The phase is set before the event is posted, since it decides whether the press counts
        // as a cancel.
        shown.host.phaseChanged(c.phase);
        QCoreApplication::postEvent(&shown.host.window(), c.event());
        // A press that cancels should end the wait long before its ten seconds are over. One that
        // doesn't lets the full 100 ms pass, so that case is kept short.
        waiting.wait(c.cancels ? 10'000 : 100);
        requested = waiting.clock.wakeup().takeCancel();
        // Polled while the phase is still on, as the transfer does between its packets.
        polled = shown.host.takeOneMessage();
        shown.host.phaseChanged(UpdatePhase::None);
    };
    qobject_cast<QPushButton*>(shown.control(1008))->click();
    EXPECT_EQ(requested, c.cancels);
    // The poll reports the close box as the Escape key too, so the code that polls has one case to
    // handle.
    EXPECT_EQ(polled, c.cancels ? PendingMessage::EscapeKey : PendingMessage::None);
    EXPECT_EQ(shown.host.takeOneMessage(), PendingMessage::None); // one poll takes it
    EXPECT_TRUE(shown.host.window().isVisible());
    // The dialog must not be told to cancel, which would close the window under its running
    // handler.
    EXPECT_EQ(std::count(shown.dialog.calls.begin(), shown.dialog.calls.end(), "cancel"), 0);
}

// The first two cases cancel: a plain Escape and the close box, each in a phase of an update. The
// other four must not: Escape with Alt, a repeat from a held key, and both plain events when no
// update is running.
INSTANTIATE_TEST_SUITE_P(
    Presses, CancelInAWait,
    ::testing::Values(CancelCase{"EscapeInTheDownload", UpdatePhase::Download,
                                 [] { return escapePress({}, false); }, true},
                      CancelCase{"CloseBoxInTheRestartWait", UpdatePhase::RestartWait,
                                 [] { return new QCloseEvent; }, true},
                      CancelCase{"AltEscape", UpdatePhase::Erasure,
                                 [] { return escapePress(Qt::AltModifier, false); }, false},
                      CancelCase{"RepeatedEscape", UpdatePhase::Erasure,
                                 [] { return escapePress({}, true); }, false},
                      CancelCase{"EscapeOutsideAnUpdate", UpdatePhase::None,
                                 [] { return escapePress({}, false); }, false},
                      CancelCase{"CloseBoxOutsideAnUpdate", UpdatePhase::None,
                                 [] { return new QCloseEvent; }, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Waiting, AWaitRunsTheEventLoopUntilInputComes) {
    WaitingWindow waiting;
    Delivery receiver;
    // Posted and not sent, so it is delivered only if the wait below runs the event loop.
    QCoreApplication::postEvent(&receiver, new QEvent(Delivery::Type));
    const std::uint32_t deadline = waiting.clock.milliseconds() + 10'000;
    // Taken before the thread starts, so its notification cannot come too early to be noticed.
    const std::uint64_t seen = waiting.clock.wakeup().generation();
    std::thread input([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waiting.clock.wakeup().notify();
    });
    waiting.clock.waitUntil(deadline, seen);
    // The thread uses the clock by reference and must be finished before the test leaves it.
    input.join();
    EXPECT_TRUE(receiver.delivered);
    EXPECT_NE(waiting.clock.wakeup().generation(), seen);
    // The deadline is ten seconds away and the notification comes after about 50 ms, so the wait
    // must have been ended by the input.
    EXPECT_FALSE(deadlinePassed(waiting.clock.milliseconds(), deadline));
}

TEST(Waiting, AWaitWithoutInputEndsAtItsDeadline) {
    WaitingWindow waiting;
    const std::uint32_t deadline = waiting.clock.milliseconds() + 60;
    // The generation passed is the current one and nothing notifies the clock, which leaves the
    // deadline as the way out.
    waiting.clock.waitUntil(deadline, waiting.clock.wakeup().generation());
    EXPECT_TRUE(deadlinePassed(waiting.clock.milliseconds(), deadline));
}

// A click taken in the wait would run a second handler under the first.
TEST(Waiting, ClicksOnTheWindowDuringAHandlersWaitAreDropped) {
    WaitingWindow waiting;
    ShownDialog& shown = waiting.shown;
    int handlers = 0;
    shown.dialog.onCommand = [&](int) {
        // Returning at once from a second handler keeps a failure simple: the count shows it, and
        // no further waits are nested.
        if (++handlers > 1) {
            return;
        }
        // The timer fires inside the wait below, so the click arrives while the first handler is
        // still running.
        QTimer::singleShot(0, [&] { shown.clickAt(1008); });
        waiting.wait(100);
    };
    shown.clickAt(1008);
    EXPECT_EQ(handlers, 1);
    // Once the handler has returned, the window takes clicks again.
    shown.clickAt(1008);
    EXPECT_EQ(handlers, 2);
}

// Besides Escape and the close box, the user may still ask for the cancel with a Cancel button.
TEST(Waiting, TheCancelButtonDuringAnUpdatesWaitIsACancelRequest) {
    WaitingWindow waiting(IdReadBackDialog);
    ShownDialog& shown = waiting.shown;
    // The button is shown first, because the click is aimed at the window and a hidden control
    // would not receive it.
    shown.host.showControl(IdCancel, true);
    bool requested = false;
    shown.dialog.onCommand = [&](int) {
        shown.host.phaseChanged(UpdatePhase::Download);
        QTimer::singleShot(0, [&] { shown.clickAt(IdCancel); });
        waiting.wait(10'000);
        requested = waiting.clock.wakeup().takeCancel();
        shown.host.phaseChanged(UpdatePhase::None);
    };
    // This click starts the handler that waits; the press on Cancel follows from the timer within
    // that wait.
    shown.clickAt(1033);
    EXPECT_TRUE(requested);
    EXPECT_TRUE(shown.host.window().isVisible());
    // The press on Cancel leaves no entry of its own, since during an update it becomes a request
    // to the wait and not a call to the dialog.
    EXPECT_EQ(shown.dialog.calls, (std::vector<std::string>{"init", "click 1033"}));
}

// A clock whose millisecond ticks over at every reading, as a loaded machine's may between a
// read and the wait behind it.
class TickingClock final : public Clock {
public:
    // Time moves by one millisecond with each reading and not otherwise, so a deadline one
    // millisecond ahead has already passed at the next look.
    std::uint32_t milliseconds() override { return ++count; }
    std::int64_t calendarSeconds() override { return 0; }

private:
    std::uint32_t count = 0;
};

// A serial read that found nothing sleeps its poll in the clock, where the window's events are
// taken, once a frame, even when the poll's millisecond is over before the wait. Between an
// answer and the next packet, never.
TEST(Waiting, ASerialReadThatFoundNothingTakesTheEventsOnceAFrame) {
    TickingClock ticking;
    WindowClock clock(ticking);
    test::FakeMidiSystem midi;
    test::FakeSerialSystem serial;
    // One byte is waiting on the port: the first read takes it, and the second finds nothing.
    serial.ports[1].incoming = {0xFC};
    BoardLink link{LinkSystems{midi, serial, clock}};
    ASSERT_TRUE(link.Open(makeSerialSelector(1), SpeedStandard));
    Delivery receiver;
    // Posted before the first read, so that read had an event it could have delivered and is seen
    // to leave it alone.
    QCoreApplication::postEvent(&receiver, new QEvent(Delivery::Type));
    std::uint8_t byte = 0;
    std::size_t got = 0;
    ASSERT_TRUE(link.ReadBytes(&byte, 1, got));
    ASSERT_EQ(got, 1u);
    EXPECT_FALSE(receiver.delivered) << "the read that found the answer";
    EXPECT_TRUE(link.ReadBytes(&byte, 1, got));
    // Finding nothing is a success with a count of zero and not an error.
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(receiver.delivered);
}

// Notes the areas of the window itself that get painted.
class PaintRecorder final : public QObject {
public:
    std::vector<QRect> painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted.push_back(static_cast<QPaintEvent*>(event)->rect());
        }
        // Returning false lets the paint event go on to the window, so watching does not change
        // what is drawn.
        return false;
    }
};

// Notes the text a label had each time it was painted.
class LabelPaints final : public QObject {
public:
    // The filter is installed here and removed in the destructor, so the label must outlive this
    // object. Copying is ruled out because a copy would not be installed itself, yet would remove
    // a filter on its way out.
    explicit LabelPaints(QLabel& watched) : label(watched) { label.installEventFilter(this); }
    ~LabelPaints() override { label.removeEventFilter(this); }
    LabelPaints(const LabelPaints&) = delete;
    LabelPaints& operator=(const LabelPaints&) = delete;

    bool painted(const QString& text) const { return texts.contains(text); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The filter runs before the label paints itself, so this is the text about to be
            // drawn.
            texts.push_back(label.text());
        }
        return false;
    }

private:
    QLabel& label;
    QStringList texts;
};

// A transfer's loop: a new status text and a short wait for the answer after every packet.
void waitLikeATransfer(WaitingWindow& waiting, int packets) {
    for (int i = 0; i < packets; ++i) {
        // The counter makes every text different, so each pass has something new to paint.
        waiting.shown.host.setControlText(1021, "downloading into memory ...  (0x" +
                                                    std::to_string(i) + ")");
        waiting.wait(2);
    }
}

TEST(Painting, ANewStatusTextPaintsOnlyTheStatusBox) {
    WaitingWindow waiting;
    // Clears the paint events left from opening the window, which cover more than the status box
    // and would fail the check below.
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    waiting.shown.host.window().installEventFilter(&recorder);
    waitLikeATransfer(waiting, 10);
    waiting.shown.host.window().removeEventFilter(&recorder);
    const QRect statusBox = waiting.shown.control(1021)->geometry();
    // A label that grew or laid the window out again with its text would show here as an area
    // outside the box.
    for (const QRect& area : recorder.painted) {
        EXPECT_TRUE(statusBox.contains(area))
            << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    }
}

TEST(Painting, TheTextSetBeforeALongWaitIsPaintedDuringTheWait) {
    WaitingWindow waiting;
    auto& status = *qobject_cast<QLabel*>(waiting.shown.control(1021));
    const LabelPaints paints(status);
    // The burst of short waits comes first, so the last text is set just after others were shown.
    // It must still appear and not be lost to a limit on how often the window paints.
    waitLikeATransfer(waiting, 100);
    waiting.shown.host.setControlText(1021, "Wait Flash(s) to be erased ...");
    EXPECT_EQ(waiting.shown.host.controlText(1021), "Wait Flash(s) to be erased ...");
    waiting.wait(200);
    EXPECT_TRUE(paints.painted(QStringLiteral("Wait Flash(s) to be erased ...")));
}

// During an update a new text or bar position shows at the window's next event pass, which the
// loader's waits make once a packet has left; the host's own reading is the newest at once.
TEST(Painting, DuringAnUpdateChangesShowAtTheNextPassOfAWait) {
    WaitingWindow waiting;
    QtDialogHost& host = waiting.shown.host;
    auto& status = *qobject_cast<QLabel*>(waiting.shown.control(1021));
    auto& bar = *qobject_cast<QProgressBar*>(waiting.shown.control(1009));
    // The bar starts out hidden in this dialog and is shown as an update would show it.
    host.showControl(1009, true);
    host.progressSetRange(1009, 0, 100);
    host.phaseChanged(UpdatePhase::Download);
    host.setControlText(1021, "downloading into memory ...  (0x00000080)   ");
    host.progressSetPosition(1009, 40);
    // The host answers with the new text while the label and the bar still hold the old values, so
    // the dialog's logic does not depend on when the window catches up.
    EXPECT_EQ(host.controlText(1021), "downloading into memory ...  (0x00000080)   ");
    EXPECT_NE(status.text(), QStringLiteral("downloading into memory ...  (0x00000080)   "));
    EXPECT_NE(bar.value(), 40);
    // Two frames are long enough to contain a full event pass wherever in a frame the wait begins.
    waiting.wait(static_cast<std::uint32_t>(2 * WindowClock::Frame.count()));
    EXPECT_EQ(status.text(), QStringLiteral("downloading into memory ...  (0x00000080)   "));
    EXPECT_EQ(bar.value(), 40);
    // The end of the update shows what is left at once.
    host.progressSetPosition(1009, 41);
    // Leaving the update writes the held value to the widget directly; no wait or event pass comes
    // before the check.
    host.phaseChanged(UpdatePhase::None);
    EXPECT_EQ(bar.value(), 41);
}

TEST(Painting, WhatIsLeftAfterTheLastPollIsPaintedOnceTheEventLoopRuns) {
    ShownDialog shown(IdLoaderDialog);
    auto& status = *qobject_cast<QLabel*>(shown.control(1021));
    auto& bar = *qobject_cast<QProgressBar*>(shown.control(1009));
    const LabelPaints paints(status);
    shown.host.showControl(1009, true);
    shown.host.progressSetRange(1009, 0, 100);
    // Sets a position and polls a hundred times, ending at 99, much faster than the window could
    // paint each one.
    for (int i = 0; i < 100; ++i) {
        shown.host.progressSetPosition(1009, i);
        shown.host.takeOneMessage();
    }
    shown.host.progressSetStep(1009, 1);
    // One step from 99 gives the 100 checked at the end. Counted from an older position still on
    // the screen, the result would be lower.
    shown.host.progressStepIt(1009); // counts from the last position set, shown or not
    shown.host.setControlText(1021, "0x3A words written into memory in 1 s");
    // Runs the event loop until the text has been painted or Qt's standard timeout passes, since
    // no further poll will come to show it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return paints.painted(QStringLiteral("0x3A words written into memory in 1 s")); }));
    EXPECT_EQ(bar.value(), 100);
}

} // namespace
} // namespace boardload::qt
