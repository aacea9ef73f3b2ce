// The editor window on the offscreen platform, driven through its widgets: what it shows right
// after start, its layout, the knob read-outs, loading and saving through the file dialogs, and
// the edits' menu entries, shortcuts, unsaved mark and question before closing.

#include "presetedit/preset_state.h"
#include "qt/presetedit/preset_window.h"
#include "testing/full_folder.h"
#include "tests/preset/worked_example.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// Both printers stand in the global namespace, where QString lives: GoogleTest finds PrintTo
// through the namespaces of the printed type, so inside presetedit they would not be used.
void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << texts.join(", ").toStdString();
}

namespace presetedit {
namespace {

using Bytes = std::vector<std::uint8_t>;

const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

// The path goes through the encoding Qt uses for file names before the standard stream opens it. A
// file that cannot be opened gives empty bytes, so a check of its size or content fails without a
// crash.
Bytes contents(const QString& path) {
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A string_view need not end in a zero byte, so its length is passed along.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Answers the modal dialogs that come up, in order: a file dialog with a path (or cancelled), a
// message box with a button. Remembers what each was showing.
class ModalAnswers : public QObject {
public:
    // The dialogs hold up the test's own code while they run, but their event loop still serves
    // timers. The object must therefore exist before the click that opens a dialog; its timer then
    // looks every millisecond for a modal widget to answer.
    ModalAnswers() {
        connect(&timer, &QTimer::timeout, this, &ModalAnswers::answer);
        timer.start(1);
    }

    // Queues the answer to a file dialog; no path means cancel. Calls are chained in the order in
    // which the dialogs are expected, and a dialog of the wrong kind at its turn is reported.
    ModalAnswers& file(std::optional<QString> path) {
        queue.push_back({true, std::move(path), QMessageBox::NoButton});
        return *this;
    }
    ModalAnswers& message(QMessageBox::StandardButton button) {
        queue.push_back({false, std::nullopt, button});
        return *this;
    }
    // Holds when the queued answers were used up and no other dialog came, so it catches a missing
    // dialog as well as an extra one.
    bool allAnswered() const { return queue.empty() && unexpected.isEmpty(); }

    QStringList offered;  // the first selected file of each file dialog
    QStringList messages; // the text of each message box
    QStringList unexpected;

private:
    // One expected dialog. The path matters for a file dialog and the button for a message box;
    // the other member is left unset.
    struct Answer {
        bool fileDialog;
        std::optional<QString> path;
        QMessageBox::StandardButton button;
    };

    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || busy.contains(modal)) {
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A dialog with no answer left, or of another kind than the next answer, is closed and
        // noted by its class name. An answer that was waiting stays in the queue.
        if (queue.empty() || (dialog != nullptr) != queue.front().fileDialog ||
            (dialog == nullptr && box == nullptr)) {
            // Nothing may hang on a dialog the test did not expect.
            unexpected << modal->metaObject()->className();
            modal->close();
            return;
        }
        // Copied, because the entry is erased before its path and button are used.
        const Answer next = queue.front();
        queue.erase(queue.begin());
        // Answered from the event loop rather than from here: a timer does not fire again while
        // its own handler runs, and answering may bring up the next dialog at once. A dialog
        // stays busy until its answer returns: accepting a file dialog may run a question of its
        // own, and the dialog must not be answered again before that question's answer is back.
        busy.insert(modal);
        if (dialog != nullptr) {
            // Noted before the answer is typed, so this is the name the dialog itself proposed.
            offered << dialog->selectedFiles().value(0);
            // The lambda owns its copy of the path, since the local answer is gone when it runs.
            // With this object as context, the call is dropped if the object is destroyed first.
            QTimer::singleShot(0, this, [this, dialog, path = next.path] {
                if (path) {
                    // Typed, as a user would: selectFile() leaves a focused name box alone.
                    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(*path);
                    // accept() is protected in QFileDialog but public in QDialog. It is virtual,
                    // so the call through the base still reaches the file dialog's version.
                    static_cast<QDialog*>(dialog)->accept(); // the file dialog's checks run
                } else {
                    dialog->reject();
                }
                // Must follow accept(): a dialog that stayed open, as after a declined overwrite
                // question, may now take the next answer.
                busy.remove(dialog);
            });
        } else {
            messages << box->text();
            QTimer::singleShot(0, this, [this, box, button = next.button] {
                // The box must offer this button, as button() returns null for one it does not
                // have.
                box->button(button)->click();
                busy.remove(box);
            });
        }
    }

    QTimer timer;
    std::vector<Answer> queue;
    QSet<QWidget*> busy; // being answered
};

class EditorWindow : public ::testing::Test {
protected:
    // Focus, key presses and shortcuts depend on an active window, so the fixture waits until the
    // form is active. The failure is reported with EXPECT because the ASSERT macros return from
    // the function and cannot be used in a constructor.
    EditorWindow() {
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Looks a widget up by object name and type; a name that belongs to a widget of another type
    // counts as missing too.
    template <typename Widget> Widget* child(const QString& name) {
        auto* widget = form.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QString path(const char* name) const { return dir.filePath(name); }

    // Clicks a button and answers the dialogs it brings up.
    static void click(QPushButton* button, ModalAnswers& answers) {
        // The click returns after the dialogs it opened have closed, so the answers can be checked
        // right away.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(answers.allAnswered()) << answers.unexpected.join(", ").toStdString();
    }
    QString load(const QString& file) {
        ModalAnswers answers;
        click(form.ButtonLoadPreset, answers.file(file));
        return answers.offered.value(0);
    }
    void save(const QString& file) {
        ModalAnswers answers;
        click(form.ButtonSavePreset, answers.file(file));
    }

    // Declared before the window and so destroyed after it: the folder is still there while the
    // form is taken down.
    QTemporaryDir dir;
    PresetWindow form;
};

TEST_F(EditorWindow, StartsWithTheDefaultsAndNothingIncluded) {
    EXPECT_EQ(form.windowHandle()->title(), "Quendal Q4/Q6S Preset Editor");
    // The layout's size, scaled as the window's font asks, beneath the menu bar.
    const presetedit::Place size = form.layoutScale().place({30, 30, 685, 666});
    // The menu bar takes its height on top of the layout's, so the editor area starts below it and
    // the window is taller than the layout by that height.
    const int menuHeight = form.menuBar->height();
    EXPECT_GT(menuHeight, 0);
    EXPECT_EQ(form.editorArea->geometry(), QRect(0, menuHeight, size.width, size.height));
    EXPECT_EQ(form.size(), QSize(size.width, size.height + menuHeight));
    EXPECT_EQ(form.pos(), QPoint(30, 30));
    const PresetState defaults;
    for (const PresetParam& p : presetParams()) {
        EXPECT_EQ(form.value(p), defaults.value(p)) << p.name;
        EXPECT_FALSE(form.isIncluded(p)) << p.name;
        QCheckBox* check = child<QCheckBox>("Check" + qt(p.name));
        EXPECT_EQ(check->text(), qt(p.caption));
        // The include box carries its parameter's number.
        EXPECT_EQ(check->property("Tag").toInt(), p.number) << p.name;
    }
    EXPECT_EQ(child<QComboBox>("GeneralSwapStereo")->currentText(), "No Stereo Swap (L=L, R=R)");
    EXPECT_EQ(child<QComboBox>("MIDIInputRoute")->currentText(), "to USB Host");
    EXPECT_EQ(form.GeneralOutputLevel->Tag(), 10);
    EXPECT_EQ(form.EqLowGain->Tag(), 0);
    EXPECT_TRUE(form.PresetFileName->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), form.includeBox(param("GeneralOutputLevel")));
}

// The first texts are not the computed ones: position 63 would read "-0.09 dB" but shows "0 dB",
// and EqLowFreq at 127 shows "800 Hz" instead of "794.75 Hz". Setting a knob to the position it
// already has is enough to replace the text.
TEST_F(EditorWindow, ReadoutsKeepTheirFirstTextsUntilAKnobChanges) {
    EXPECT_EQ(form.GeneralOutputLevelLabel->text(), "0 dB");
    EXPECT_EQ(form.EqLowFreqLabel->text(), "800 Hz");
    EXPECT_EQ(form.EqLowGainLabel->text(), "6 dB");
    EXPECT_EQ(form.EqHighFreqLabel->text(), "5.80 kHz");
    EXPECT_EQ(form.EqHighGainLabel->text(), "6 dB");
    EXPECT_EQ(form.GeneralOutputLevel->Position(), 63);
    form.GeneralOutputLevel->SetPosition(63);
    EXPECT_EQ(form.GeneralOutputLevelLabel->text(), "-0.09 dB");
}

struct Readouts {
    const char* knob;
    std::array<const char*, 5> texts; // at 0, 63, 64, 96, 127
};

TEST_F(EditorWindow, ReadoutsFollowTheirFormulas) {
    const Readouts table[] = {
        {"GeneralOutputLevel", {"-6 dB", "-0.09 dB", "0 dB", "3 dB", "5.9 dB"}},
        {"EqLowGain", {"-12 dB", "-0.18 dB", "0 dB", "6 dB", "11.81 dB"}},
        {"EqHighGain", {"-12 dB", "-0.18 dB", "0 dB", "6 dB", "11.81 dB"}},
        {"EqHighFreq", {"1 kHz", "3.38 kHz", "3.41 kHz", "4.62 kHz", "5.8 kHz"}},
        {"EqLowFreq", {"1 Hz", "394.75 Hz", "401 Hz", "601 Hz", "794.75 Hz"}},
    };
    // Must stay in step with the five texts of a row, which are matched by index. 63 and 64 are
    // one step below and exactly at the zero point of the gain knobs.
    const int positions[] = {0, 63, 64, 96, 127};
    for (const Readouts& row : table) {
        auto* knob = child<KnobWidget>(row.knob);
        auto* label = child<QLabel>(QString(row.knob) + "Label");
        for (std::size_t i = 0; i < std::size(positions); ++i) {
            knob->SetPosition(positions[i]);
            EXPECT_EQ(label->text(), row.texts[i]) << row.knob << " at " << positions[i];
        }
    }
}

TEST_F(EditorWindow, ReadoutsUseTheLocaleDecimalSeparator) {
    // The read-out is formatted when the knob moves, so the label keeps its comma after the old
    // default is back. The default is restored before the checks because it is shared by the whole
    // process, and other tests expect the point.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    form.EqLowFreq->SetPosition(63);
    form.EqHighGain->SetPosition(63);
    QLocale::setDefault(before);
    EXPECT_EQ(form.EqLowFreqLabel->text(), "394,75 Hz");
    EXPECT_EQ(form.EqHighGainLabel->text(), "-0,18 dB");
}

TEST_F(EditorWindow, KnobsTellAssistiveTechnologyTheirCaptionAndReadout) {
    // The value text is the read-out, while the value interface carries the bare knob position: "0
    // dB" goes with 63. Setting the position through the interface updates both text and label,
    // here to (0 - 64) * 6 / 64 = -6.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form.GeneralOutputLevel);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    EXPECT_EQ(face->text(QAccessible::Name), "General Output Amp");
    EXPECT_EQ(face->text(QAccessible::Value), "0 dB");
    EXPECT_EQ(face->text(QAccessible::Description), "Range: -6dB to +6dB");
    EXPECT_EQ(face->valueInterface()->currentValue().toInt(), 63);
    face->valueInterface()->setCurrentValue(0);
    EXPECT_EQ(face->text(QAccessible::Value), "-6 dB");
    EXPECT_EQ(form.GeneralOutputLevelLabel->text(), "-6 dB");
}

// End and Home go to the limits of the knob, 127 and 0: (127 - 64) * 12 / 64 = 11.8125, cut to
// 11.81, and -64 * 12 / 64 = -12.
TEST_F(EditorWindow, KnobMovedByKeysRewritesItsReadout) {
    form.EqLowGain->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.EqLowGain, Qt::Key_End);
    EXPECT_EQ(form.EqLowGainLabel->text(), "11.81 dB");
    QTest::keyClick(form.EqLowGain, Qt::Key_Home);
    EXPECT_EQ(form.EqLowGainLabel->text(), "-12 dB");
}

// Hides the layout's type of the same name inside this unnamed namespace, which is why that one is
// written presetedit::Place below.
struct Place {
    const char* name;
    QRect geometry;
};

// Geometry is relative to the parent widget, so a control in the wrong group could still have the
// right numbers; the rows further down therefore check the parent's name too.
TEST_F(EditorWindow, ControlsSitWhereTheLayoutPutsThem) {
    const Place places[] = {
        {"globalGroup", {24, 8, 305, 457}},
        {"reverbGroup", {344, 8, 305, 201}},
        {"chorusGroup", {344, 216, 305, 249}},
        {"routingGroup", {24, 472, 305, 121}},
        {"PresetFileName", {344, 536, 297, 21}},
        {"ButtonLoadPreset", {344, 560, 75, 25}},
        {"ButtonSavePreset", {432, 560, 75, 25}},
        {"GeneralOutputLevel", {32, 32, 65, 65}},
        {"CheckGeneralOutputLevel", {16, 104, 121, 17}},
        {"EqLowFreq", {16, 272, 49, 49}},
        {"CheckEqLowFreq", {16, 328, 89, 17}},
        {"EqLowGain", {144, 272, 49, 49}},
        {"CheckEqLowGain", {144, 328, 97, 17}},
        {"EqHighFreq", {16, 360, 49, 49}},
        {"CheckEqHighFreq", {16, 416, 105, 17}},
        {"EqHighGain", {144, 360, 49, 49}},
        {"CheckEqHighGain", {144, 416, 97, 17}},
    };
    // The layout's places, scaled as the window's font asks; the knobs keep their round shape.
    const EditorScale& scale = form.layoutScale();
    // Turns a place of the layout into the expected pixels with the window's own scale, so the
    // test does not depend on the size of the platform's font.
    const auto scaled = [&scale](const QRect& rect, bool round = false) {
        const presetedit::Place at = {rect.x(), rect.y(), rect.width(), rect.height()};
        const presetedit::Place to = round ? scale.round(at) : scale.place(at);
        return QRect(to.left, to.top, to.width, to.height);
    };
    for (const Place& place : places) {
        // findChild is used directly because null is a normal answer here; child() would report it
        // as a failure.
        const bool knob = form.findChild<KnobWidget*>(place.name) != nullptr;
        EXPECT_EQ(child<QWidget>(place.name)->geometry(), scaled(place.geometry, knob))
            << place.name;
    }

    // Labels grow with their text from their top left corner.
    const std::pair<const char*, QPoint> labels[] = {
        {"versionLabel", {344, 480}},   {"creditLabel", {344, 496}},
        {"fileNameLabel", {344, 520}},  {"GeneralOutputLevelLabel", {104, 80}},
        {"EqLowFreqLabel", {72, 304}},  {"EqLowGainLabel", {200, 304}},
        {"EqHighFreqLabel", {72, 392}}, {"EqHighGainLabel", {200, 392}},
    };
    for (const auto& [name, at] : labels) {
        // The size of 1 by 1 is a filler: the corner alone is compared, since the label's size
        // depends on its text.
        EXPECT_EQ(child<QLabel>(name)->pos(), scaled(QRect(at, QSize(1, 1))).topLeft()) << name;
    }
    EXPECT_EQ(form.versionLabel->text(), "Q4/Q6S Preset Editor V1.0");
    EXPECT_EQ(form.fileNameLabel->text(), "File name :");
    EXPECT_FALSE(form.creditLabel->text().isEmpty());

    // Rows: the include box at 16, the value control at 144, both at the row's top.
    const std::pair<const char*, std::vector<std::pair<const char*, int>>> rows[] = {
        {"reverbGroup",
         {{"ReverbOnOff", 24},
          {"ReverbType", 48},
          {"ReverbSize", 72},
          {"ReverbLPFilter", 96},
          {"ReverbLevel", 120},
          {"ReverbTime", 144},
          {"ReverbEchoFeedback", 168}}},
        {"chorusGroup",
         {{"ChorusOnOff", 24},
          {"ChorusType", 48},
          {"ChorusLPFilter", 72},
          {"ChorusLevel", 96},
          {"ChorusFeedback", 120},
          {"ChorusDelayTime", 144},
          {"ChorusRate", 168},
          {"ChorusDepth", 192},
          {"ChorusReverbSend", 216}}},
        {"routingGroup", {{"MIDIInputRoute", 24}}},
        {"globalGroup",
         {{"GeneralSwapStereo", 136},
          {"ReverbMix", 176},
          {"ChorusMix", 200},
          {"EqualizerOnOff", 240}}},
    };
    for (const auto& [group, members] : rows) {
        for (const auto& [name, top] : members) {
            auto* control = child<QWidget>(name);
            auto* check = child<QWidget>(QString("Check") + name);
            EXPECT_EQ(control->parentWidget()->objectName(), group) << name;
            EXPECT_EQ(check->parentWidget()->objectName(), group) << name;
            EXPECT_EQ(check->geometry(), scaled(QRect(16, top, 121, 17))) << name;
            const int height = qobject_cast<QComboBox*>(control) != nullptr ? 21 : 22;
            EXPECT_EQ(control->geometry(), scaled(QRect(144, top, 153, height))) << name;
        }
    }
}

// Texts fit where the layout, scaled for the window's font, puts them: the include boxes and the
// lists' entries in their controls, the captions in their group boxes, the buttons' texts, and
// the labels and every read-out a knob can show inside their group or the window. At the
// layout's font size and one step larger.
TEST(EditorWindowTexts, FitTheirPlacesInTheWindowsFont) {
    // The window takes the font size when it is built, so each size gets a window of its own,
    // scaled for it.
    for (const int pixelSize : {editorLayout().fontPixelSize, editorLayout().fontPixelSize + 1}) {
        SCOPED_TRACE(pixelSize);
        PresetWindow window(pixelSize);
        const QFontMetrics metrics(window.font());
        // The window's own controls, not its file dialogs'.
        const auto own = [&window](QWidget* widget) { return widget->window() == &window; };
        for (auto* check : window.findChildren<QCheckBox*>()) {
            EXPECT_LE(check->sizeHint().width(), check->width()) << check->text().toStdString();
        }
        for (auto* list : window.findChildren<QComboBox*>()) {
            if (own(list)) {
                EXPECT_LE(list->sizeHint().width(), list->width())
                    << list->objectName().toStdString();
            }
        }
        for (auto* group : window.findChildren<QGroupBox*>()) {
            EXPECT_LE(group->minimumSizeHint().width(), group->width())
                << group->title().toStdString();
        }
        for (auto* button : {window.ButtonLoadPreset, window.ButtonSavePreset}) {
            const int margin =
                button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * margin, button->width())
                << button->text().toStdString();
        }
        for (auto* label : window.findChildren<QLabel*>()) {
            if (!own(label)) {
                continue;
            }
            EXPECT_LE(label->geometry().right(), label->parentWidget()->width())
                << label->objectName().toStdString();
        }
        for (const PresetParam& p : presetParams()) {
            if (p.kind != ParamKind::Knob) {
                continue;
            }
            auto* knob = window.findChild<KnobWidget*>(qt(p.name));
            auto* readout = window.findChild<QLabel*>(qt(p.name) + "Label");
            // All positions are tried because the longest text need not be at a limit: EqLowGain
            // reads "-12 dB" at 0 but "-11.81 dB" at 1.
            for (int position = 0; position <= 127; ++position) {
                knob->SetPosition(position);
                EXPECT_LE(readout->geometry().right(), readout->parentWidget()->width())
                    << p.name << " at " << position;
            }
        }
    }
}

TEST_F(EditorWindow, ChoicesNumberBoxesAndKnobsAreSetUpAsTheirParameters) {
    for (const PresetParam& p : presetParams()) {
        const QString name = qt(p.name);
        switch (p.kind) {
        case ParamKind::Choice: {
            auto* list = child<QComboBox>(name);
            EXPECT_FALSE(list->isEditable()) << p.name;
            // ASSERT and not EXPECT, because with more entries than items the loop below would
            // read past the end of the items.
            ASSERT_EQ(list->count(), static_cast<int>(p.items.size())) << p.name;
            for (int i = 0; i < list->count(); ++i) {
                EXPECT_EQ(list->itemText(i).toStdString(), p.items[std::size_t(i)]);
            }
            break;
        }
        case ParamKind::Number: {
            auto* box = child<NumberBox>(name);
            EXPECT_EQ(box->MinValue(), 0);
            EXPECT_EQ(box->MaxValue(), 127);
            EXPECT_EQ(box->toolTip(), "Range: 0 to 127");
            EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus);
            break;
        }
        case ParamKind::Knob: {
            auto* knob = child<KnobWidget>(name);
            EXPECT_EQ(knob->Min(), 0);
            EXPECT_EQ(knob->Max(), 127);
            EXPECT_EQ(knob->PositionLabel(), nullptr);
            break;
        }
        }
    }
    EXPECT_EQ(form.GeneralOutputLevel->toolTip(), "Range: -6dB to +6dB");
    EXPECT_EQ(form.EqLowGain->toolTip(), "Range: -12dB to +12dB");
    EXPECT_EQ(form.EqHighGain->toolTip(), "Range: -12dB to +12dB");
    EXPECT_EQ(form.EqLowFreq->toolTip(), "Range: 1Hz to 800Hz");
    EXPECT_EQ(form.EqHighFreq->toolTip(), "Range: 1kHz to 5.8kHz");
}

// The order itself is the layout's (its own test holds it); the window follows it.
TEST_F(EditorWindow, TabOrderFollowsTheLayout) {
    QStringList expected;
    for (std::string_view name : editorLayout().tabOrder) {
        expected << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    // Starting at the first name, Tab is pressed once per entry. The name is noted before the key,
    // so the last press leads out of the list and must come back to the first control.
    child<QWidget>(expected.first())->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    // And round again.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), expected.first());
}

TEST_F(EditorWindow, LoadChangesTheReadoutsEvenAtUnchangedPositions) {
    // A file that sets the five knobs to where they already stand, and includes two of them.
    PresetState file;
    file.setIncluded(param("GeneralOutputLevel"), true);
    file.setIncluded(param("EqHighFreq"), true);
    file.setValue(param("ReverbLevel"), 100);
    ASSERT_TRUE(writePresetFile(path("knobs.TQP").toStdString(), file).ok());

    form.PresetFileName->setText(path("typed.TQP"));
    const QString offered = load(path("knobs.TQP"));
    EXPECT_EQ(offered, path("typed.TQP"));
    EXPECT_EQ(form.PresetFileName->text(), path("knobs.TQP"));

    // The five knobs keep their default positions in this file, yet their texts change: the first
    // "800 Hz" must become the computed "794.75 Hz". A load therefore has to write the read-outs
    // itself and cannot rely on a knob reporting a move.
    EXPECT_EQ(form.GeneralOutputLevelLabel->text(), "-0.09 dB");
    EXPECT_EQ(form.EqLowFreqLabel->text(), "794.75 Hz");
    EXPECT_EQ(form.EqHighFreqLabel->text(), "5.8 kHz");
    EXPECT_EQ(form.EqLowGainLabel->text(), "6 dB");
    EXPECT_EQ(child<NumberBox>("ReverbLevel")->value(), 100);
    for (const PresetParam& p : presetParams()) {
        EXPECT_EQ(form.isIncluded(p), p.name == "GeneralOutputLevel" || p.name == "EqHighFreq")
            << p.name;
    }
}

TEST_F(EditorWindow, CancelledLoadKeepsTheTypedNameAndLoadsNothing) {
    form.PresetFileName->setText("typed name.TQP");
    form.includeBox(param("ReverbType"))->setChecked(true);
    ModalAnswers cancel;
    click(form.ButtonLoadPreset, cancel.file(std::nullopt));
    // The typed name has no folder, so the dialog completes it with one of its own; the test
    // compares the end.
    EXPECT_TRUE(cancel.offered.value(0).endsWith("/typed name.TQP"));
    EXPECT_EQ(form.PresetFileName->text(), "typed name.TQP");
    EXPECT_TRUE(form.isIncluded(param("ReverbType")));
    EXPECT_EQ(form.GeneralOutputLevelLabel->text(), "0 dB");
}

// A Load that takes no record from its file changes nothing, not even the name a Save would
// write to, and says "Read Failed."; a file without the header record is read all the same.
TEST_F(EditorWindow, LoadThatTakesNoRecordChangesNothingAndSaysReadFailed) {
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(path(name).toStdString(), std::ios::binary) << bytes;
        return path(name);
    };
    // It opens, but its first bytes cannot be read.
    const QString unreadable = path("unreadable.TQP");
    ASSERT_TRUE(QFile::link("/proc/self/mem", unreadable));
    // The foreign file is given with its length because its bytes contain zeros, where a plain
    // literal would end. Its second record is valid but is not reached, since the foreign number
    // 0x08 comes first.
    const QString files[] = {
        path("missing.TQP"),
        unreadable,
        write("empty.TQP", ""),
        write("foreign.TQP", std::string("\x08\xF6\x00\x00\x02\xF6\x01\x00", 8)),
        write("text.TQP", "not a preset"),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // Set anew for each file, so that a change made by one file does not carry over into the
        // check of the next.
        form.PresetFileName->setText("mine.TQP");
        form.includeBox(param("ReverbType"))->setChecked(true);
        form.EqLowGain->SetPosition(70);
        ::testing::internal::CaptureStdout();
        load(file);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Read Failed.\n");
        EXPECT_EQ(form.PresetFileName->text(), "mine.TQP");
        EXPECT_TRUE(form.isIncluded(param("ReverbType")));
        EXPECT_EQ(form.EqLowGain->Position(), 70);
    }

    // Number 0x31 is EqLowGain with the value 0x50, which is 80, and it stands before the
    // separator, so it is included. This successful load clears the ReverbType flag that the
    // refused files left alone.
    const QString headerless =
        write("headerless.TQP", std::string("\x31\xF6\x50\x00\xFF\xFF\xEE\xEE", 8));
    ::testing::internal::CaptureStdout();
    load(headerless);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(form.PresetFileName->text(), headerless);
    EXPECT_FALSE(form.isIncluded(param("ReverbType")));
    EXPECT_TRUE(form.isIncluded(param("EqLowGain")));
    EXPECT_EQ(form.EqLowGain->Position(), 0x50);
}

TEST_F(EditorWindow, FileNamedAtStartIsLoadedAsLoadWould) {
    PresetState file;
    file.setIncluded(param("EqLowGain"), true);
    file.setValue(param("EqLowGain"), 70);
    file.setValue(param("ReverbLevel"), 100);
    ASSERT_TRUE(writePresetFile(path("start.TQP").toStdString(), file).ok());

    ::testing::internal::CaptureStdout();
    form.openAtStart(path("start.TQP"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(form.PresetFileName->text(), path("start.TQP"));
    EXPECT_EQ(child<NumberBox>("ReverbLevel")->value(), 100);
    EXPECT_EQ(form.EqLowGain->Position(), 70);
    // (70 - 64) * 12 / 64 = 1.125, cut to 1.12.
    EXPECT_EQ(form.EqLowGainLabel->text(), "1.12 dB");
    for (const PresetParam& p : presetParams()) {
        EXPECT_EQ(form.isIncluded(p), p.name == "EqLowGain") << p.name;
    }
}

// A file named at start that cannot be read: said once, as a failed load says it, and the
// window keeps its defaults and no file name.
class EditorWindowStart : public EditorWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(EditorWindowStart, FileThatCannotBeReadIsSaidAndLoadsNothing) {
    const QString name = path(GetParam());
    // The link is made for this parameter alone; the other name must stay without a file.
    if (QString(GetParam()) == "unreadable.TQP") {
        // It opens, but its first bytes cannot be read.
        ASSERT_TRUE(QFile::link("/proc/self/mem", name));
    }
    ::testing::internal::CaptureStdout();
    form.openAtStart(name);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Read Failed.\n");
    EXPECT_EQ(form.PresetFileName->text(), "");
    const PresetState defaults;
    for (const PresetParam& p : presetParams()) {
        EXPECT_EQ(form.value(p), defaults.value(p)) << p.name;
        EXPECT_FALSE(form.isIncluded(p)) << p.name;
    }
    // Still the first text: putting even the default positions into the knobs would have changed
    // it to "-0.09 dB".
    EXPECT_EQ(form.GeneralOutputLevelLabel->text(), "0 dB");
}

INSTANTIATE_TEST_SUITE_P(Files, EditorWindowStart,
                         ::testing::Values("missing.TQP", "unreadable.TQP"));

TEST_F(EditorWindow, SaveWritesTheWorkedExampleSetThroughTheWidgets) {
    // ReverbType 4 (its default), GeneralOutputLevel 70, MIDIInputRoute 3, those three included.
    auto* reverbType = child<QComboBox>("ReverbType");
    // Down and Up end at the default again, so the entry is 4 after real key presses and not just
    // untouched.
    reverbType->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reverbType, Qt::Key_Down);
    QTest::keyClick(reverbType, Qt::Key_Up);
    EXPECT_EQ(reverbType->currentIndex(), 4);
    form.GeneralOutputLevel->setFocus(Qt::TabFocusReason);
    // Each key press moves the knob by one: 63 + 7 = 70.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(form.GeneralOutputLevel, Qt::Key_Up);
    }
    EXPECT_EQ(form.GeneralOutputLevel->Position(), 70);
    auto* route = child<QComboBox>("MIDIInputRoute");
    route->setFocus(Qt::TabFocusReason);
    QTest::keyClick(route, Qt::Key_Down);
    for (const char* name : {"CheckReverbType", "CheckGeneralOutputLevel", "CheckMIDIInputRoute"}) {
        auto* check = child<QCheckBox>(name);
        // The click goes 5 pixels in from the left, onto the box itself; by default it would hit
        // the middle of the widget, which can lie beyond a short caption.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(5, check->height() / 2));
        EXPECT_TRUE(check->isChecked()) << name;
    }

    save(path("example"));
    // The default extension is added to a name without one.
    EXPECT_EQ(form.PresetFileName->text(), path("example.TQP"));
    EXPECT_EQ(contents(path("example.TQP")), testing::WorkedExampleBytes);
}

TEST_F(EditorWindow, SavedPresetLoadsBackIntoAFreshWindow) {
    child<QComboBox>("ChorusType")->setCurrentIndex(7);
    child<NumberBox>("ChorusDepth")->setValue(26);
    form.EqHighGain->SetPosition(5);
    form.includeBox(param("ChorusDepth"))->setChecked(true);
    save(path("round.TQP"));

    // The second window starts with the defaults, so the edited values and the flag it shows
    // afterwards can come from the file alone.
    PresetWindow fresh;
    fresh.show();
    ModalAnswers answers;
    click(fresh.ButtonLoadPreset, answers.file(path("round.TQP")));
    for (const PresetParam& p : presetParams()) {
        EXPECT_EQ(fresh.value(p), form.value(p)) << p.name;
        EXPECT_EQ(fresh.isIncluded(p), form.isIncluded(p)) << p.name;
    }
    EXPECT_EQ(fresh.EqHighGainLabel->text(), "-11.06 dB");
}

TEST_F(EditorWindow, CancelledSaveWritesNothing) {
    form.PresetFileName->setText(path("kept.TQP"));
    ModalAnswers cancel;
    click(form.ButtonSavePreset, cancel.file(std::nullopt));
    EXPECT_EQ(cancel.offered.value(0), path("kept.TQP"));
    EXPECT_EQ(form.PresetFileName->text(), path("kept.TQP"));
    EXPECT_FALSE(QFile::exists(path("kept.TQP")));
}

TEST_F(EditorWindow, FailedSaveKeepsTheNewNameAndSaysSo) {
    const QString target = path("no such folder/preset.TQP");
    ModalAnswers answers;
    // The missing folder does not stop the dialog: its name is taken, and the failure is told
    // afterwards in a message box of its own.
    click(form.ButtonSavePreset, answers.file(target).message(QMessageBox::Ok));
    EXPECT_EQ(form.PresetFileName->text(), target);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains(target)) << answers.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

// No room for the preset: the user is told why, and the file saved before stays whole.
TEST_F(EditorWindow, SaveOnAFullDiskSaysWhyAndKeepsTheOldFile) {
    saving::testing::FullFolder full;
    if (!full.unavailable().empty()) {
        GTEST_SKIP() << "no full file system to save on: " << full.unavailable();
    }
    const QString old = QString::fromStdString(full.path("old.TQP"));
    const QString fresh = QString::fromStdString(full.path("new.TQP"));
    form.includeBox(param("ReverbType"))->setChecked(true);
    save(old);
    const Bytes saved = contents(old);
    ASSERT_EQ(saved.size(), PresetFileSize);
    full.fill();

    // Changes the preset after the first save, so the old file's bytes would differ if a failed
    // save had replaced them: without the flag the separator moves from offset 8 to 4.
    form.includeBox(param("ReverbType"))->setChecked(false);
    ModalAnswers answers;
    click(form.ButtonSavePreset, answers.file(old)
                                     .message(QMessageBox::Yes) // over the old file
                                     .message(QMessageBox::Ok));
    click(form.ButtonSavePreset, answers.file(fresh).message(QMessageBox::Ok));
    ASSERT_EQ(answers.messages.size(), 3);
    // The first message is the question about overwriting old.TQP, so the reasons start at index
    // 1.
    EXPECT_EQ(answers.messages[1],
              "The preset was not saved to " + old + ": No space left on device.");
    EXPECT_EQ(answers.messages[2],
              "The preset was not saved to " + fresh + ": No space left on device.");
    EXPECT_EQ(contents(old), saved);
    // The failed saves must leave neither the new file nor any helper file behind.
    EXPECT_EQ(full.names(), std::vector<std::string>{"old.TQP"});
}

TEST_F(EditorWindow, SavingOverAFileAsksFirst) {
    std::ofstream(path("old.TQP").toStdString()) << "older contents";
    {
        // Declining the question leaves the dialog open; cancelling it leaves the file alone.
        ModalAnswers answers;
        // Three answers for one click: the chosen file, No to the question, and a cancel for the
        // dialog, which is still open. The block destroys these answers before the next set
        // starts, so two timers do not compete for a dialog.
        click(form.ButtonSavePreset,
              answers.file(path("old.TQP")).message(QMessageBox::No).file(std::nullopt));
        EXPECT_EQ(answers.messages.size(), 1);
        EXPECT_EQ(contents(path("old.TQP")).size(), 14u);
    }
    ModalAnswers answers;
    click(form.ButtonSavePreset, answers.file(path("old.TQP")).message(QMessageBox::Yes));
    EXPECT_EQ(contents(path("old.TQP")).size(), PresetFileSize);
}

TEST_F(EditorWindow, NumberBoxTextThatIsNoNumberCountsAsZero) {
    auto* level = child<NumberBox>("ReverbLevel");
    level->setFocus(Qt::TabFocusReason);
    level->selectAll();
    QTest::keyClick(level, Qt::Key_Backspace);
    EXPECT_TRUE(level->cleanText().isEmpty());
    // Asking for the value settles the text: the empty box counts as 0 and shows it afterwards.
    EXPECT_EQ(form.value(param("ReverbLevel")), 0);
    EXPECT_EQ(level->cleanText(), "0");
    // Leaving a half-typed box shows 0 as well.
    level->setValue(64);
    level->selectAll();
    QTest::keyClick(level, Qt::Key_Backspace);
    // Here the loss of focus does it, with no question for the value in between.
    form.PresetFileName->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(level->value(), 0);
}

TEST_F(EditorWindow, PresetFilterFindsPresetsInAnyLetterCase) {
    for (const char* name : {"a.tqp", "b.Tqp", "c.TQP", "d.txt", "e.tqpx"}) {
        std::ofstream(path(name).toStdString()) << "x";
    }
    QFileDialog* dialog = form.openDialog;
    EXPECT_EQ(dialog->defaultSuffix(), "TQP");
    ASSERT_EQ(dialog->nameFilters().size(), 2);
    dialog->setDirectory(dir.path());
    dialog->show();
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // Reads the names from the model at each call, because the model fills in from the file system
    // in the background and takes up a new filter with a delay. Hence the waits until the expected
    // number is there.
    const auto shown = [&] {
        QStringList names;
        const QModelIndex folder = model->index(dir.path());
        for (int row = 0; row < model->rowCount(folder); ++row) {
            names << model->index(row, 0, folder).data().toString();
        }
        names.sort();
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 3; }));
    EXPECT_EQ(shown(), (QStringList{"a.tqp", "b.Tqp", "c.TQP"}));
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 5; }));
    dialog->hide();
}

// The edits in the window: the model edited as the user would, the window's keys pressed.
class EditorWindowEdits : public EditorWindow {
protected:
    // Sends the key to the focused widget, as a keyboard would, so a control that keeps a key for
    // itself can be told from one that lets it through to the window's shortcut.
    static void press(QKeyCombination key) {
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }
    const PresetParam& gain = param("EqLowGain");
    const PresetParam& level = param("ReverbLevel");
};

struct KeyCase {
    const char* focus; // the control the key goes to
    int gain;          // EqLowGain's knob after Ctrl+Z
    int level;         // ReverbLevel's box after it
    const char* name;  // the name box's text after it, "x" typed into it before
};

TEST_F(EditorWindowEdits, UndoKeyWorksWhereverTheFocusIsButInTheNameBox) {
    const KeyCase cases[] = {
        {"EqLowGain", 20, 10, "x"},
        {"ReverbLevel", 20, 10, "x"},
        {"CheckReverbType", 20, 10, "x"},
        {"ReverbType", 20, 10, "x"},
        // The name box keeps its own undo of what was typed into it.
        {"PresetFileName", 20, 20, ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.focus);
        // Each case needs a fresh window, as the undo steps and the typed "x" of the one before
        // would otherwise remain.
        PresetWindow window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Set 10 and then 20 in each, moments apart: two steps each, the level's last.
        for (const int value : {10, 20}) {
            // The steps are gain 10, level 10, gain 20, level 20, so one undo brings the level
            // back to 10 and leaves the gain at 20. In the name box the key removes the "x" and
            // the model keeps 20 and 20.
            window.model().setValue(gain, value);
            window.model().setValue(level, value);
        }
        QTest::keyClicks(window.PresetFileName, "x");
        window.findChild<QWidget*>(c.focus)->setFocus();
        press(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(window.value(gain), c.gain);
        EXPECT_EQ(window.value(level), c.level);
        EXPECT_EQ(window.PresetFileName->text(), c.name);
    }
}

TEST_F(EditorWindowEdits, RedoTakesBothItsKeysAndTheMenuFollows) {
    form.model().setValue(gain, 10);
    EXPECT_TRUE(form.undoAction->isEnabled());
    EXPECT_FALSE(form.redoAction->isEnabled());
    form.GeneralOutputLevel->setFocus();
    // Each round undoes the one step and brings it back with a different key, so it ends where it
    // started and the second key meets the same state. (10 - 64) * 12 / 64 = -10.125 reads "-10.12
    // dB".
    for (const QKeyCombination redo : {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}) {
        press(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(form.value(gain), 96);
        EXPECT_EQ(form.EqLowGainLabel->text(), "6 dB");
        EXPECT_FALSE(form.undoAction->isEnabled());
        EXPECT_TRUE(form.redoAction->isEnabled());
        press(redo);
        EXPECT_EQ(form.value(gain), 10);
        EXPECT_EQ(form.EqLowGainLabel->text(), "-10.12 dB");
    }
}

TEST_F(EditorWindowEdits, SlotsSwitchByKeyAndTheMenuSaysWhichIsEdited) {
    form.model().setValue(gain, 10);
    form.model().setIncluded(gain, true);
    EXPECT_TRUE(form.slotAAction->isChecked());
    EXPECT_EQ(form.copySlotAction->text(), "&Copy A to B");

    // Slot B starts with the defaults and an undo history of its own: the edit made in A does not
    // enable undo here.
    press(Qt::CTRL | Qt::Key_2);
    EXPECT_TRUE(form.slotBAction->isChecked());
    EXPECT_EQ(form.copySlotAction->text(), "&Copy B to A");
    EXPECT_EQ(form.value(gain), 96);
    EXPECT_FALSE(form.includeBox(gain)->isChecked());
    EXPECT_FALSE(form.undoAction->isEnabled());

    press(Qt::CTRL | Qt::Key_1);
    EXPECT_EQ(form.value(gain), 10);
    EXPECT_TRUE(form.includeBox(gain)->isChecked());
    // The copy goes from A into B while A is shown. It counts as a step in B, so undo is available
    // there after the switch.
    form.model().copyToOtherSlot();
    press(Qt::CTRL | Qt::Key_2);
    EXPECT_EQ(form.value(gain), 10);
    EXPECT_TRUE(form.undoAction->isEnabled());
}

TEST_F(EditorWindowEdits, TheCaptionMarksUnsavedChangesUntilTheyAreSaved) {
    form.model().setValue(level, 5);
    EXPECT_TRUE(form.isWindowModified());
    EXPECT_EQ(form.windowHandle()->title(), "*Quendal Q4/Q6S Preset Editor");
    save(path("marked.TQP"));
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_EQ(form.windowHandle()->title(), "Quendal Q4/Q6S Preset Editor");
    form.model().setValue(level, 6);
    // The load proposes the name the save put into the box. It drops the unsaved 6 without a
    // question; a message box would be unexpected and fail the click.
    ASSERT_EQ(load(path("marked.TQP")), path("marked.TQP"));
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_EQ(form.value(level), 5);
}

// What the user answers when the window closes on unsaved changes, and whether it then closed.
struct CloseCase {
    const char* what;
    QMessageBox::StandardButton answer;
    bool saveDialog;
    std::optional<QString> saveAs; // the save dialog's answer; none: cancelled
    bool closed;
};

const QString Unsaved =
    "The preset has changes that are not saved. Save them before the editor closes?";

TEST_F(EditorWindowEdits, ClosingOnUnsavedChangesAsksFirst) {
    const CloseCase cases[] = {
        {"kept", QMessageBox::Cancel, false, std::nullopt, false},
        {"thrown away", QMessageBox::Discard, false, std::nullopt, true},
        {"saved", QMessageBox::Save, true, "closing.TQP", true},
        {"save cancelled", QMessageBox::Save, true, std::nullopt, false},
        {"save failed", QMessageBox::Save, true, "no such folder/x.TQP", false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        PresetWindow window;
        window.show();
        window.model().setValue(level, 7);
        ModalAnswers answers;
        // Queued in the order in which the boxes come: the question, the save dialog, the reason
        // for a failed save. A case with a file name whose window stays open is the failed one.
        answers.message(c.answer);
        if (c.saveDialog) {
            answers.file(c.saveAs ? std::optional<QString>(dir.filePath(*c.saveAs)) : std::nullopt);
        }
        if (c.saveAs && !c.closed) {
            answers.message(QMessageBox::Ok); // why the save failed
        }
        // close() runs the dialogs before it returns and tells whether the window accepted.
        EXPECT_EQ(window.close(), c.closed);
        EXPECT_TRUE(answers.allAnswered()) << answers.unexpected.join(", ").toStdString();
        EXPECT_EQ(answers.messages.value(0), Unsaved);
        EXPECT_EQ(window.isVisible(), !c.closed);
    }
    // Nothing to lose: no question.
    ModalAnswers none;
    // The fixture's own window was not edited, so an empty set of answers must suffice.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(none.allAnswered());
}

TEST_F(EditorWindowEdits, ClosingAsksAboutEachSlotWithUnsavedChanges) {
    // A ends with 7 and B with 8, both unsaved, and A is shown again when the window closes.
    form.model().setValue(level, 7);
    form.model().copyToOtherSlot();
    form.model().switchSlot();
    form.model().setValue(level, 8);
    form.model().switchSlot();
    ModalAnswers answers;
    // A is asked about first and saved, then B, where Cancel stops the closing. The save of A
    // stands all the same.
    answers.message(QMessageBox::Save).file(path("a.TQP")).message(QMessageBox::Cancel);
    EXPECT_FALSE(form.close());
    // B, shown when it was asked about, keeps its changes.
    EXPECT_TRUE(form.slotBAction->isChecked());
    EXPECT_EQ(form.value(level), 8);
    // The second attempt asks about B alone, since A has been saved.
    answers.message(QMessageBox::Discard);
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(answers.allAnswered()) << answers.unexpected.join(", ").toStdString();
    const auto inSlot = [](const char* slot) {
        return QString("The preset in slot %1 has changes that are not saved. Save them before "
                       "the editor closes?")
            .arg(slot);
    };
    EXPECT_EQ(answers.messages, (QStringList{inSlot("A"), inSlot("B"), inSlot("B")}));
    EXPECT_EQ(contents(path("a.TQP")).size(), PresetFileSize);
}

} // namespace
} // namespace presetedit
