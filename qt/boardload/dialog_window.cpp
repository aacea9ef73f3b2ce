/*
 * Builds a dialog template into Qt widgets and turns what the user does with them into calls on
 * the InputGuard. The constructor sets the font first, since buildControls() derives every pixel
 * size from it, then creates the controls and files those with an id in a map for control().
 * Signals, the label event filter and the window's own event handlers all end in the guard, and
 * none of them changes the model directly. The window does not close itself on Escape or a close
 * request: reject() only asks for a cancel, and done() ends the run.
 */
#include "qt/boardload/dialog_window.h"

#include "boardload/dialog_layout.h"
#include "qt/boardload/dialog_units.h"
#include "qt/boardload/eliding_combo_box.h"
#include "qt/boardload/program_icon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <string>
#include <vector>

namespace boardload::qt {

namespace {

bool hasStyle(const ControlTemplate& control, std::uint32_t style) {
    return (control.style & style) != 0;
}

Qt::WindowFlags windowFlagsOf(const DialogTemplate& dialog) {
    // CustomizeWindowHint switches off Qt's default title bar buttons, so that the window gets
    // only those the template's style bits add below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    if ((dialog.style & DialogCaption) != 0) {
        flags |= Qt::WindowTitleHint;
    }
    if ((dialog.style & DialogSystemMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((dialog.style & DialogMinimizeBox) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    return flags;
}

// Missing data and links that are not local files, such as web addresses, yield no path, so an
// empty result means there is nothing to drop.
std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(url.toLocalFile().toStdString());
        }
    }
    return paths;
}

QLabel* buildLabel(const ControlTemplate& control, const QRect& area, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The label paints its own background, so that a new text repaints the label alone and not
    // the window beneath it: a transfer sets the status box after every packet.
    label->setAutoFillBackground(true);
    // Paths and board texts are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(control.text));
    // Wrapping depends on the height the template gives the label compared with one line of its
    // font, not on the text.
    label->setWordWrap(textWraps(area.height(), QFontMetrics(label->font()).height()));
    const Qt::Alignment across =
        hasStyle(control, StyleAlignCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(across | Qt::AlignTop);
    if (hasStyle(control, StyleSunken)) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    return label;
}

// The frame runs through the middle of the title, which sits on its top line, so that the
// controls the template puts close below the title stay inside the frame.
QGroupBox* buildGroupBox(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    // Half the title's height becomes the top margin in whole pixels: a font 15 pixels high gives
    // 15 / 2 = 7, so the border starts 7 pixels down, behind the title.
    const int half = QFontMetrics(box->font()).height() / 2;
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: "
                                      "2px; margin-top: %1px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; "
                                      "subcontrol-position: top left; left: 6px; top: -1px; "
                                      "padding: 0 2px; }")
                           .arg(half));
    return box;
}

// A radio button that leaves its check mark to the model: a click, or an arrow key within its
// group, reports itself, and the mark follows from what the model makes of it.
class ModelRadioButton final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // Qt calls this on a click before it emits clicked(). Left empty, it keeps the old mark while
    // the click is still reported, so a choice the model turns down never shows as checked.
    void nextCheckState() override {}
};

} // namespace

// The template, model and guard are kept as references and must outlive the window. busyInput is
// the last member, so it is destroyed first and its filter is gone before the control map it looks
// into through control().
DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, const TemplateHost& controlModel,
                           InputGuard& guard, QWidget* owner)
    : QDialog(owner, windowFlagsOf(dialogTemplate)), layout(dialogTemplate), model(controlModel),
      input(guard), busyInput(*this, guard) {
    setWindowTitle(QString::fromUtf8(layout.caption));
    setFont(dialogFont(layout));
    setWindowIcon(programIcon());
    buildControls();
}

QWidget* DialogWindow::control(int id) const {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

void DialogWindow::buildControls() {
    const DialogUnits units = dialogUnitsOf(font());
    setFixedSize(units.toPixelsX(layout.width), units.toPixelsY(layout.height));

    std::vector<QWidget*> beneath;
    for (const ControlTemplate& control : layout.controls) {
        QWidget* widget = buildControl(control, toQRect(units.toPixels(control.rect)));
        // A press on such a control lands on the window itself and so reaches mousePressEvent() as
        // a press on the background.
        if (letsPressesThrough(control)) {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        if (liesBeneath(control)) {
            beneath.push_back(widget);
        }
        // Controls without an id cannot be looked up later. If two share an id, the later one in
        // the template is the one control() returns.
        if (control.id != IdNone) {
            controls[control.id] = widget;
        }
    }
    // Lowering waits until all controls exist, as a widget created later is stacked above its
    // earlier siblings.
    for (QWidget* widget : beneath) {
        widget->lower();
    }
}

QWidget* DialogWindow::buildControl(const ControlTemplate& control, const QRect& area) {
    const QString text = QString::fromUtf8(control.text);
    const int id = control.id;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::GroupBox:
        widget = buildGroupBox(text, this);
        break;
    case ControlKind::RadioButton: {
        auto* radio = new ModelRadioButton(text, this);
        radioGroup(id).addButton(radio);
        connect(radio, &QAbstractButton::clicked, this, [this, id] { input.click(id); });
        widget = radio;
        break;
    }
    case ControlKind::Label: {
        QLabel* label = buildLabel(control, area, this);
        if (reportsClicks(control)) {
            label->installEventFilter(this);
            notifyingLabels[label] = id;
        }
        widget = label;
        break;
    }
    case ControlKind::Icon: {
        auto* icon = new QLabel(this);
        icon->setPixmap(programIcon().pixmap(IconPixels, IconPixels));
        icon->setGeometry(area.x(), area.y(), IconPixels, IconPixels);
        return icon;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(control.kind == ControlKind::DefaultButton);
        connect(button, &QAbstractButton::clicked, this, [this, id] { input.click(id); });
        widget = button;
        break;
    }
    case ControlKind::DropDownList: {
        auto* combo = new ElidingComboBox(this);
        // activated() comes only from the user's choice, so setting the index from the program
        // does not report back as input.
        connect(combo, &QComboBox::activated, this,
                [this, id](int index) { input.choose(id, index); });
        // The template's height is that of the opened list; the closed box is as high as its
        // font needs.
        const int closedHeight = combo->sizeHint().height();
        const int rowHeight = QFontMetrics(combo->font()).height() + 2;
        combo->setMaxVisibleItems(openListRows(area.height(), closedHeight, rowHeight));
        combo->setGeometry(area.x(), area.y(), area.width(), closedHeight);
        // Returns before the shared setGeometry() below, which would stretch the closed box to the
        // height of the opened list.
        return combo;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, this);
        edit->setFrame(hasStyle(control, StyleBorder));
        // Files dropped on the field are meant for the window, not typed into the field.
        edit->setAcceptDrops(false);
        // textEdited() stays silent when the program sets the text, unlike textChanged(), so
        // drawing the model's text cannot come back as typing.
        connect(edit, &QLineEdit::textEdited, this,
                [this, id](const QString& typed) { input.type(id, typed.toStdString()); });
        widget = edit;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(this);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    }
    widget->setGeometry(area);
    return widget;
}

QButtonGroup& DialogWindow::radioGroup(int id) {
    // A reference into the map: a new group number inserts a null pointer, and the assignment
    // below fills that same entry. Buttons the model puts in one group thus share one
    // QButtonGroup, created with the first of them.
    QButtonGroup*& group = radioGroups[model.controls().radioGroup(id)];
    if (group == nullptr) {
        group = new QButtonGroup(this);
    }
    return *group;
}

// QDialog calls this for Escape and from its close handling. The base version is left out on
// purpose of the guard: the window stays open until done() is called.
void DialogWindow::reject() {
    input.cancel();
}

// The flag covers the close that QDialog::done() may trigger, which BusyInput would otherwise take
// for the user's and refuse. It is cleared afterwards, so that later closes count as the user's
// again.
void DialogWindow::done(int result) {
    ending = true;
    QDialog::done(result);
    ending = false;
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto found = notifyingLabels.find(watched);
        if (found != notifyingLabels.end()) {
            // Consuming the press keeps it from travelling on to the window, where
            // mousePressEvent() would report it a second time as a background press.
            input.click(found->second);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DialogWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        input.pressBackground();
        return;
    }
    QDialog::mousePressEvent(event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // The guard is asked only for F1 without modifiers. If it declines, the key goes to QDialog
    // like any other, which also handles Escape and Enter.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier &&
        input.pressHelpKey()) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (model.systemMenu().empty()) {
        QDialog::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    std::map<const QAction*, unsigned> commands;
    for (const TemplateHost::MenuEntry& entry : model.systemMenu()) {
        commands[menu.addAction(QString::fromStdString(entry.text))] = entry.commandId;
    }
    // exec() waits until the menu closes and returns null if it was dismissed. No entry has a null
    // action, so nothing is then reported.
    const auto chosen = commands.find(menu.exec(event->globalPos()));
    if (chosen != commands.end()) {
        input.chooseSystemMenuEntry(chosen->second);
    }
}

void DialogWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Left unaccepted, a drag without local files is refused here and no drop follows.
    if (!localFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void DialogWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = localFiles(event->mimeData());
    if (paths.empty()) {
        return;
    }
    event->acceptProposedAction();
    input.drop(paths);
}

} // namespace boardload::qt
