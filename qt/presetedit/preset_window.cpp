/*
 * Builds the controls from a scaled layout, then keeps them and the editor in step in both
 * directions. A user's change goes from a control's signal to the editor; the editor reports
 * changes through onChange, and draw shows the part each one names. The drawing flag keeps the
 * signals of that drawing from going back as new edits. A parameter's index picks its Row, and the
 * controls hash finds widgets by their layout names.
 */
#include "qt/presetedit/preset_window.h"

#include "boardload/file_filter.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <string_view>
#include <vector>

namespace presetedit {

namespace {

// The number the file writer knows the offset-encoded knob by.
constexpr int OffsetEncodingTag = 10;

// The size is passed along because a string_view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect qtRect(const Place& place) {
    return {place.left, place.top, place.width, place.height};
}

// The name has to be one that findParam knows, as the result is dereferenced at once.
const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

// A filter as the file dialogs take it. The description keeps its pattern in view; the pattern
// Qt matches comes last and is hidden, and it matches in any letter case, so that a preset is
// found whatever case its name is in, also in dialogs that match case-sensitively.
QString nameFilter(const FileFilter& filter) {
    // Both texts go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the description would stay as it is.
    return QStringLiteral("%1 (%2)").arg(
        qt(filter.description),
        QString::fromStdString(boardload::anyCasePattern(std::string(filter.pattern))));
}

// How this window draws a text in each kind of control: as a widget of that kind in its font.
int drawnWidth(const QFont& font, TextPlace place, std::string_view text) {
    // Each of these cases builds a throwaway widget and asks for its size hint, so that the frame,
    // check mark or arrow the current style adds is counted with the text.
    switch (place) {
    case TextPlace::IncludeBox: {
        QCheckBox box(qt(text));
        box.setFont(font);
        return box.sizeHint().width();
    }
    case TextPlace::ListEntry: {
        QComboBox list;
        list.setFont(font);
        list.addItem(qt(text));
        return list.sizeHint().width();
    }
    case TextPlace::GroupCaption: {
        QGroupBox group(qt(text));
        group.setFont(font);
        return group.minimumSizeHint().width();
    }
    case TextPlace::Button:
        break;
    }
    // The text's width plus the style's margin on both sides: an advance of 60 with a margin of 6
    // gives 72.
    QPushButton button;
    return QFontMetrics(font).horizontalAdvance(qt(text)) +
           2 * button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
}

// Labels grow with their text from their top left corner.
QLabel* label(const TextLayout& layout, QWidget* parent) {
    auto* shown = new QLabel(qt(layout.text), parent);
    shown->setObjectName(qt(layout.name));
    shown->move(layout.place.left, layout.place.top);
    // The size comes from the text alone; the width and height in the layout's place are not used
    // for labels.
    shown->adjustSize();
    return shown;
}

} // namespace

// The order matters: the font decides the scale, and the scale decides every place. After that the
// menu bar has to exist before its height is added to the window's, the groups before the rows
// that are their children, and the rows before the public knob pointers are copied out of them.
PresetWindow::PresetWindow(int fontPixelSize, QWidget* parent) : QWidget(parent) {
    QFont font;
    QStringList families;
    for (std::string_view family : editorLayout().fontFamilies) {
        families << qt(family);
    }
    font.setFamilies(families);
    font.setPixelSize(fontPixelSize);
    setFont(font);
    // The places grow with the font that stands in for the layout's.
    const QFontMetrics metrics(font);
    scale = fittingScale(
        editorLayout(), metrics.horizontalAdvance(qt(AverageWidthLetters)), metrics.height(),
        [&font](TextPlace place, std::string_view text) { return drawnWidth(font, place, text); });
    // Every place below comes from this scaled copy. It lives only as long as the constructor, so
    // what is needed later is read from editorLayout() again.
    const EditorLayout layout = scaledLayout(editorLayout(), scale);
    setObjectName("presetWindow");
    // The mark of unsaved changes leads the caption.
    setWindowTitle("[*]" + qt(layout.caption));
    // The window's background takes the button colour in every colour group, so it stays the same
    // when the window loses the focus. The knobs' canvas draws their faces from the Button role
    // too.
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);

    createMenus();
    editorArea = new QWidget(this);
    editorArea->setObjectName("editorArea");
    // Its size before the window is shown and the column places it.
    editorArea->resize(layout.window.width, layout.window.height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(menuBar);
    column->addWidget(editorArea, 1);
    // The layout's size is the area's: the menu bar comes on top.
    resize(layout.window.width, layout.window.height + menuBar->sizeHint().height());

    versionLabel = label(layout.versionLabel, editorArea);
    creditLabel = label(layout.creditLabel, editorArea);
    fileNameLabel = label(layout.fileNameLabel, editorArea);
    // Names and places a control and enters it in controls, where arrangeTabOrder looks it up. It
    // returns the widget's own type, so the result fits the typed member.
    const auto placed = [this](auto* control, const TextLayout& place) {
        control->setObjectName(qt(place.name));
        control->setGeometry(qtRect(place.place));
        controls.insert(control->objectName(), control);
        return control;
    };
    PresetFileName =
        placed(new QLineEdit(qt(layout.fileNameBox.text), editorArea), layout.fileNameBox);
    ButtonLoadPreset =
        placed(new QPushButton(qt(layout.loadButton.text), editorArea), layout.loadButton);
    ButtonSavePreset =
        placed(new QPushButton(qt(layout.saveButton.text), editorArea), layout.saveButton);

    // Indexed by ParamGroup, whose values therefore have to lie between 0 and 3.
    std::array<QGroupBox*, 4> groups{};
    for (const GroupLayout& group : layout.groups) {
        auto* box = new QGroupBox(qt(group.caption), editorArea);
        box->setObjectName(qt(group.name));
        box->setGeometry(qtRect(group.place));
        groups[static_cast<std::size_t>(group.group)] = box;
    }
    globalGroup = groups[static_cast<std::size_t>(ParamGroup::Global)];
    reverbGroup = groups[static_cast<std::size_t>(ParamGroup::Reverb)];
    chorusGroup = groups[static_cast<std::size_t>(ParamGroup::Chorus)];
    routingGroup = groups[static_cast<std::size_t>(ParamGroup::Routing)];
    for (const ParamLayout& row : layout.params) {
        createRow(row, groups[static_cast<std::size_t>(row.param->group)]);
    }
    // Of use only once createRow has filled the rows, and only for knob parameters: in other rows
    // knob and readout are null.
    const auto knobRow = [this](std::string_view name) -> const Row& {
        return rows[param(name).index];
    };
    GeneralOutputLevel = knobRow("GeneralOutputLevel").knob;
    GeneralOutputLevelLabel = knobRow("GeneralOutputLevel").readout;
    EqLowFreq = knobRow("EqLowFreq").knob;
    EqLowFreqLabel = knobRow("EqLowFreq").readout;
    EqLowGain = knobRow("EqLowGain").knob;
    EqLowGainLabel = knobRow("EqLowGain").readout;
    EqHighFreq = knobRow("EqHighFreq").knob;
    EqHighFreqLabel = knobRow("EqHighFreq").readout;
    EqHighGain = knobRow("EqHighGain").knob;
    EqHighGainLabel = knobRow("EqHighGain").readout;

    arrangeTabOrder(layout.tabOrder);
    openDialog = createFileDialog(QFileDialog::AcceptOpen, "openDialog");
    saveDialog = createFileDialog(QFileDialog::AcceptSave, "saveDialog");
    connect(ButtonLoadPreset, &QPushButton::clicked, this, &PresetWindow::loadPreset);
    connect(ButtonSavePreset, &QPushButton::clicked, this, &PresetWindow::savePreset);

    setUp();
    connectToEditor();
    // Called by hand this once, because the editor has not yet reported a change that would draw
    // the menus.
    drawEdits();
}

// The actions only tell the editor what to do; the controls follow when it reports the change.
void PresetWindow::createMenus() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    QMenu* edit = menuBar->addMenu("&Edit");
    undoAction = edit->addAction("&Undo", this, [this] { editor.undo(); });
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = edit->addAction("&Redo", this, [this] { editor.redo(); });
    // The menu shows the first of these beside the entry. NumberBox lets both through, so they
    // also work while a number is being typed.
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

    QMenu* compare = menuBar->addMenu("&Compare");
    auto* shown = new QActionGroup(this);
    // The switch hangs on the action's triggered signal, which setChecked does not emit, so
    // drawEdits can move the mark without switching. Choosing the entry that is already marked
    // does trigger it, and as switchSlot takes no target, the comparison is what keeps that from
    // leaving the slot.
    const auto slotAction = [this, compare, shown](const char* text, PresetEditor::Slot slot) {
        QAction* action = compare->addAction(text, this, [this, slot] {
            if (editor.editedSlot() != slot) {
                editor.switchSlot();
            }
        });
        action->setCheckable(true);
        shown->addAction(action);
        return action;
    };
    slotAAction = slotAction("Edit &A", PresetEditor::Slot::A);
    slotBAction = slotAction("Edit &B", PresetEditor::Slot::B);
    slotAAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    slotBAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    compare->addSeparator();
    // Created without a text; drawEdits asks the editor for the current one.
    copySlotAction = compare->addAction(QString(), this, [this] { editor.copyToOtherSlot(); });
}

// Marking one slot's action clears the other, since both are in one exclusive group. The last call
// shows or hides the mark that "[*]" holds a place for in the title.
void PresetWindow::drawEdits() {
    undoAction->setEnabled(editor.canUndo());
    redoAction->setEnabled(editor.canRedo());
    (editor.editedSlot() == PresetEditor::Slot::A ? slotAAction : slotBAction)->setChecked(true);
    copySlotAction->setText("&" + QString::fromStdString(editor.copyText()));
    setWindowModified(editor.hasUnsavedChanges());
}

void PresetWindow::connectToEditor() {
    // Wired once the controls show the editor's first state, so that nothing of setting them up
    // reaches it as the user's.
    for (const PresetParam& p : presetParams()) {
        const Row& row = rows[p.index];
        // The reference to p is kept as long as the connection, so presetParams() has to refer to
        // storage that lasts as long as the window.
        const auto set = [this, &p](int newValue) {
            if (!drawing) {
                editor.setValue(p, newValue);
            }
        };
        if (row.choice != nullptr) {
            connect(row.choice, &QComboBox::currentIndexChanged, this, set);
        } else if (row.number != nullptr) {
            connect(row.number, &QSpinBox::valueChanged, this, set);
        } else {
            // The signal carries the knob, not a number, so the position is read here. It also
            // comes when nothing changed, so the editor can be handed the value it already has.
            connect(row.knob, &KnobWidget::changed, this,
                    [set, knob = row.knob] { set(knob->Position()); });
        }
        connect(row.check, &QCheckBox::toggled, this, [this, &p](bool included) {
            if (!drawing) {
                editor.setIncluded(p, included);
            }
        });
    }
    // The editor holds the name as encoded bytes, so encodeName here and decodeName in draw have
    // to stay a pair.
    connect(PresetFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!drawing) {
            editor.setFileName(QFile::encodeName(text).toStdString());
        }
    });
    editor.onChange = [this](const PresetEditor::Change& change) { draw(change); };
}

// Sets exactly one of choice, number and knob. The other two stay null, and connectToEditor goes
// by that to pick the signal.
void PresetWindow::createRow(const ParamLayout& layout, QWidget* group) {
    const PresetParam& p = *layout.param;
    Row& row = rows[p.index];
    QWidget* control = nullptr;
    switch (layout.control) {
    case ValueControl::ChoiceList:
        row.choice = new QComboBox(group);
        for (std::string_view item : p.items) {
            row.choice->addItem(qt(item));
        }
        control = row.choice;
        break;
    case ValueControl::SpinBox:
        row.number = new NumberBox(group);
        // The range comes before the value: a QSpinBox starts at 0 to 99 and clamps what it is
        // given, so a 100 set first would end up as 99.
        row.number->setRange(minValue(p), maxValue(p));
        row.number->SetValue(p.defaultValue);
        control = row.number;
        break;
    case ValueControl::Knob:
        row.knob = new KnobWidget(group);
        row.knob->SetPosition(p.defaultValue);
        if (p.offsetEncoding) {
            row.knob->SetTag(OffsetEncodingTag);
        }
        // Each knob's layout has to bring a readout, as it is dereferenced here. The label keeps
        // the layout's text until drawValue first draws this parameter.
        row.readout = label(*layout.readout, group);
        row.knob->setReadout(row.readout);
        row.knob->setAccessibleName(qt(p.caption));
        control = row.knob;
        break;
    }
    control->setObjectName(qt(p.name));
    control->setGeometry(qtRect(layout.valueControl));
    if (!layout.hint.empty()) {
        control->setToolTip(qt(layout.hint));
    }
    row.check = new QCheckBox(qt(p.caption), group);
    row.check->setObjectName(qt(layout.includeBoxName));
    row.check->setGeometry(qtRect(layout.includeBox));
    // The include box carries its parameter's number, as the file writer knows it.
    row.check->setProperty("Tag", p.number);
    controls.insert(control->objectName(), control);
    controls.insert(row.check->objectName(), row.check);
}

// Links each control to the one before it: the names a, b, c give setTabOrder(a, b), then
// setTabOrder(b, c). The list must not be empty and each name must be in controls, because an
// unknown one yields a null pointer.
void PresetWindow::arrangeTabOrder(const std::vector<std::string_view>& order) {
    QWidget* previous = nullptr;
    for (std::string_view name : order) {
        QWidget* control = controls.value(qt(name));
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
    // The window opens with the focus on the first of them.
    controls.value(qt(order.front()))->setFocus();
}

// Each dialog is made once, belongs to the window and is used again for every load or save.
QFileDialog* PresetWindow::createFileDialog(QFileDialog::AcceptMode mode, const char* name) {
    const EditorLayout& layout = editorLayout();
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(name);
    dialog->setAcceptMode(mode);
    // Opening accepts a name that does not exist yet; reading it then changes nothing.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileFilter& filter : layout.fileFilters) {
        filters << nameFilter(filter);
    }
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(qt(layout.defaultExtension));
    return dialog;
}

// Only the choices are left to set: createRow has given numbers and knobs their defaults, while a
// combo box selects its first entry as soon as it has one.
void PresetWindow::setUp() {
    move(30, 30);
    for (const PresetParam& p : presetParams()) {
        if (p.kind == ParamKind::Choice) {
            rows[p.index].choice->setCurrentIndex(p.defaultValue);
        }
    }
}

// Asks the control, not the editor. A choice gives its entry's index, so the third entry is 2. For
// a number, Value() may first correct the text and so signal a change, although this method is
// const.
int PresetWindow::value(const PresetParam& param) const {
    const Row& row = rows[param.index];
    switch (param.kind) {
    case ParamKind::Choice:
        return row.choice->currentIndex();
    case ParamKind::Number:
        return row.number->Value();
    case ParamKind::Knob:
        return row.knob->Position();
    }
    return 0;
}

bool PresetWindow::isIncluded(const PresetParam& param) const {
    return rows[param.index].check->isChecked();
}

// Controls signal while they are being set, so the flag has to cover the whole switch. It is a
// plain bool: a nested call would clear it too early. The parts Value and Included need
// change.param; the others do not read it.
void PresetWindow::draw(const PresetEditor::Change& change) {
    drawing = true;
    switch (change.part) {
    case PresetEditor::Part::Value:
        drawValue(*change.param);
        break;
    case PresetEditor::Part::Included:
        rows[change.param->index].check->setChecked(editor.isIncluded(*change.param));
        break;
    case PresetEditor::Part::Edits:
        drawEdits();
        break;
    case PresetEditor::Part::FileName:
        // Typing goes on where it was: the box is set only when the name is another.
        if (const QString name = QFile::decodeName(editor.fileName().c_str());
            name != PresetFileName->text()) {
            PresetFileName->setText(name);
        }
        break;
    }
    drawing = false;
}

void PresetWindow::drawValue(const PresetParam& param) {
    const Row& row = rows[param.index];
    const int newValue = editor.value(param);
    switch (param.kind) {
    case ParamKind::Choice:
        row.choice->setCurrentIndex(newValue);
        break;
    case ParamKind::Number:
        row.number->SetValue(newValue);
        break;
    case ParamKind::Knob:
        // When the user turns the knob it already stands at the new value, and setting it again
        // would emit changed once more. The readout below is still old then, so it is drawn either
        // way.
        if (row.knob->Position() != newValue) {
            row.knob->SetPosition(newValue);
        }
        row.readout->setText(QString::fromStdString(
            editor.readout(param, QString(QLocale().decimalPoint()).toStdString())));
        row.readout->adjustSize();
        break;
    }
}

// A cancelled dialog changes nothing, and of several selected files only the first counts.
void PresetWindow::loadPreset() {
    openDialog->selectFile(PresetFileName->text());
    if (openDialog->exec() == QDialog::Accepted && !openDialog->selectedFiles().isEmpty()) {
        loadPresetFile(openDialog->selectedFiles().constFirst());
    }
}

PresetFileStatus PresetWindow::loadPresetFile(const QString& name) {
    const std::string path = QFile::encodeName(name).toStdString();
    const PresetFileResult result = editor.loadFile(path, path);
    if (result.readFailed()) {
        // Output to a pipe or file is buffered, which is why openAtStart flushes after this.
        std::puts(ReadFailedText);
    }
    return result.status;
}

void PresetWindow::openAtStart(const QString& name) {
    loadPresetFile(name);
    // Seen now, not when the window closes: a file manager's log may be all the user has.
    std::fflush(stdout);
}

// Gives false for a cancelled dialog as well as for a failed write, so that savedOrLetGo keeps the
// window in both cases. Only the failure brings up a message.
bool PresetWindow::savePreset() {
    saveDialog->selectFile(PresetFileName->text());
    if (saveDialog->exec() != QDialog::Accepted || saveDialog->selectedFiles().isEmpty()) {
        return false;
    }
    const std::string path =
        QFile::encodeName(saveDialog->selectedFiles().constFirst()).toStdString();
    const PresetFileResult result = editor.saveFile(path);
    // A save that fails in silence would leave the user believing the preset is on disk.
    if (!result.ok()) {
        QMessageBox::warning(this, "Save Preset",
                             QString::fromLocal8Bit(PresetEditor::saveFailedText(path, result)));
    }
    return result.ok();
}

// The editor calls back to ask about unsaved changes, and the event is answered only after the
// user has decided. Ignoring it keeps the window open.
void PresetWindow::closeEvent(QCloseEvent* event) {
    if (editor.letGoOfUnsavedSlots([this] { return savedOrLetGo(); })) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool PresetWindow::savedOrLetGo() {
    QMessageBox question(QMessageBox::Warning, qt(editorLayout().caption),
                         QString::fromStdString(editor.unsavedChangesText()),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    // Return saves and Escape cancels, so neither key throws changes away; that takes a deliberate
    // Discard.
    question.setDefaultButton(QMessageBox::Save);
    question.setEscapeButton(QMessageBox::Cancel);
    const int answer = question.exec();
    // A save that was cancelled or failed keeps the window, and the changes with it.
    return answer == QMessageBox::Discard || (answer == QMessageBox::Save && savePreset());
}

} // namespace presetedit
