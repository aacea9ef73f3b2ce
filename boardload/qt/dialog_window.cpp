#include "boardload/qt/dialog_window.h"

#include "boardload/qt/dialog_units.h"
#include "boardload/qt/eliding_combo_box.h"
#include "boardload/qt/program_icon.h"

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
#include <algorithm>
#include <string>
#include <vector>

namespace boardload::qt {

namespace {

bool hasStyle(const ControlTemplate& control, std::uint32_t style) {
    return (control.style & style) != 0;
}

// CustomizeWindowHint turns off the title bar hints Qt would add by itself, so the title, the
// system menu with its close button and the minimize button appear only where the template's style
// bits ask for them.
Qt::WindowFlags windowFlagsOf(const DialogTemplate& dialog) {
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

// Gives the paths of the dragged files on this machine. Missing data and URLs that are not local
// are left out, so an empty result tells both drag handlers that there is nothing here for the
// dialog.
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
    // A text with room for more lines wraps at its blanks; a one-line text stays on its line,
    // where a last letter wider than the template's face allowed costs a pixel, not the line.
    const int lineHeight = QFontMetrics(label->font()).height();
    // Wrapping starts above one and a half line heights: with lines of 16 pixels an area 24 high
    // stays on one line (48 > 48 fails), one 25 high wraps (50 > 48).
    label->setWordWrap(2 * area.height() > 3 * lineHeight);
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
    const int half = QFontMetrics(box->font()).height() / 2;
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: "
                                      "2px; margin-top: %1px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; "
                                      "subcontrol-position: top left; left: 6px; top: -1px; "
                                      "padding: 0 2px; }")
                           .arg(half));
    return box;
}

} // namespace

// Counts the handlers of the core dialog that are running, however they return.
class DialogWindow::Handling {
public:
    // Only the outermost handler creates the BusyInput. A handler entered while another runs, say
    // from a nested event loop, just raises the count. The callback looks at cancelRequest when it
    // is called, so a request set or replaced after this point is still the one used.
    explicit Handling(DialogWindow& window) : handled(window) {
        if (handled.handlerDepth++ == 0) {
            handled.busyInput = std::make_unique<BusyInput>(handled, [&window = handled] {
                if (window.cancelRequest) {
                    window.cancelRequest();
                }
            });
        }
    }
    ~Handling() {
        // Counterpart of the constructor: input is released only when the count is back at zero,
        // so the end of a nested handler leaves the outer one's BusyInput in place.
        if (--handled.handlerDepth == 0) {
            handled.busyInput.reset();
        }
    }
    // A copy would lower the depth twice for one increase and release the input too early.
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

private:
    DialogWindow& handled;
};

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, Dialog& routedDialog,
                           QWidget* owner)
    : QDialog(owner, windowFlagsOf(dialogTemplate)), layout(dialogTemplate), dialog(routedDialog) {
    setWindowTitle(QString::fromUtf8(layout.caption));
    // The font must be set before buildControls, which converts the template's units with the
    // metrics of font(); the child widgets inherit it too.
    setFont(dialogFont(layout));
    setWindowIcon(programIcon());
    buildControls();
}

QWidget* DialogWindow::control(int id) const {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

void DialogWindow::buildControls() {
    const DialogUnits units(font());
    setFixedSize(units.toPixelsX(layout.width), units.toPixelsY(layout.height));

    QButtonGroup* radioGroup = nullptr;
    std::vector<QWidget*> groupBoxes;
    for (const ControlTemplate& control : layout.controls) {
        // A control with StyleGroupStart closes the radio group before it. The next radio button,
        // which may be this same control, then opens a new one: of four radio buttons with the
        // style on the first and third, 1 and 2 exclude each other, and so do 3 and 4.
        if (hasStyle(control, StyleGroupStart)) {
            radioGroup = nullptr;
        }
        QWidget* widget = buildControl(control, units.toPixels(control.rect), radioGroup);
        widget->setEnabled(!hasStyle(control, StyleDisabled));
        // Hiding a child explicitly keeps it hidden when the window itself is shown; the others
        // appear together with the window.
        widget->setVisible(!hasStyle(control, StyleHidden));
        if (control.kind == ControlKind::GroupBox) {
            groupBoxes.push_back(widget);
        }
        // Controls without an id cannot be found through control(). If an id occurs twice, the
        // later control replaces the earlier one in the map.
        if (control.id != IdNone) {
            controls[control.id] = widget;
        }
    }
    // Group boxes frame the controls inside them; they lie beneath, never over them.
    for (QWidget* box : groupBoxes) {
        box->lower();
    }
}

QWidget* DialogWindow::buildControl(const ControlTemplate& control, const QRect& area,
                                    QButtonGroup*& radioGroup) {
    const QString text = QString::fromUtf8(control.text);
    const int id = control.id;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::GroupBox:
        widget = buildGroupBox(text, this);
        break;
    case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(text, this);
        // Radio buttons exclude each other within their template group only.
        if (radioGroup == nullptr) {
            radioGroup = new QButtonGroup(this);
        }
        radioGroup->addButton(radio);
        connect(radio, &QAbstractButton::clicked, this, [this, id] { pressButton(id); });
        widget = radio;
        break;
    }
    case ControlKind::Label: {
        QLabel* label = buildLabel(control, area, this);
        if (hasStyle(control, StyleNotify)) {
            label->installEventFilter(this);
            notifyingLabels[label] = id;
        }
        widget = label;
        break;
    }
    case ControlKind::Icon: {
        auto* icon = new QLabel(this);
        icon->setPixmap(programIcon().pixmap(32, 32));
        // An icon control takes the size of its icon.
        icon->setGeometry(area.x(), area.y(), 32, 32);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        return icon;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(control.kind == ControlKind::DefaultButton);
        connect(button, &QAbstractButton::clicked, this, [this, id] { pressButton(id); });
        widget = button;
        break;
    }
    case ControlKind::DropDownList: {
        auto* combo = new ElidingComboBox(this);
        connect(combo, &QComboBox::activated, this, [this, id] {
            const Handling handling(*this);
            dialog.OnCommand(id, Notification::SelectionChanged);
        });
        // The template's height is that of the opened list; the closed box is as high as its
        // font needs.
        const int closedHeight = combo->sizeHint().height();
        const int itemHeight = QFontMetrics(combo->font()).height() + 2;
        combo->setMaxVisibleItems(std::max(1, (area.height() - closedHeight) / itemHeight));
        combo->setGeometry(area.x(), area.y(), area.width(), closedHeight);
        return combo;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, this);
        edit->setFrame(hasStyle(control, StyleBorder));
        // Files dropped on the field are meant for the window, not typed into the field.
        edit->setAcceptDrops(false);
        widget = edit;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    }
    if (control.kind == ControlKind::GroupBox || control.kind == ControlKind::Label) {
        // What does not report clicks lets a press through to the dialog's surface.
        if (!hasStyle(control, StyleNotify)) {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    widget->setGeometry(area);
    return widget;
}

// OK and Cancel never reach OnCommand: they have their own handlers, and Cancel takes the same way
// as Escape and the close box.
void DialogWindow::pressButton(int id) {
    if (id == IdOk) {
        pressOk();
    } else if (id == IdCancel) {
        reject();
    } else {
        const Handling handling(*this);
        dialog.OnCommand(id, Notification::Clicked);
    }
}

void DialogWindow::pressOk() {
    // The inner block ends the Handling before done closes the window. When OnOk answers false,
    // the window stays open.
    bool accepted = false;
    {
        const Handling handling(*this);
        accepted = dialog.OnOk();
    }
    if (accepted) {
        done(IdOk);
    }
}

// QDialog calls this for Escape and the close box as well. While a handler runs it does nothing;
// otherwise OnCancel would run inside that handler and the window would close beneath it. OnCancel
// returns nothing that is looked at, so it cannot keep the window open.
void DialogWindow::reject() {
    if (isHandling()) {
        return;
    }
    {
        const Handling handling(*this);
        dialog.OnCancel();
    }
    done(IdCancel);
}

// Returning true ends the press here, so it does not travel on to the window and count as a press
// on the background too. The type is tested first because the cast holds for mouse events only.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto found = notifyingLabels.find(watched);
        if (found != notifyingLabels.end()) {
            const Handling handling(*this);
            dialog.OnCommand(found->second, Notification::Clicked);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Left presses arrive here when no child took them, which is why labels and icons that report
// nothing are made transparent to the mouse.
void DialogWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const Handling handling(*this);
        dialog.OnBackgroundPressed();
        return;
    }
    QDialog::mousePressEvent(event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // F1 runs the entry appended first, so the order of the appendMenuEntry calls matters. Other
    // keys go on to QDialog, whose handling of Escape leads to reject.
    if (!menuEntries.empty() && event->key() == Qt::Key_F1 &&
        event->modifiers() == Qt::NoModifier) {
        const Handling handling(*this);
        dialog.OnSystemCommand(menuEntries.front().commandId);
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (menuEntries.empty()) {
        QDialog::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    std::map<const QAction*, unsigned> commands;
    for (const WindowMenuEntry& entry : menuEntries) {
        commands[menu.addAction(entry.text)] = entry.commandId;
    }
    // exec gives null when the menu is dismissed; null is not in the map, so nothing runs. The
    // Handling starts only after the menu has closed, so the menu itself gets its input.
    const auto chosen = commands.find(menu.exec(event->globalPos()));
    if (chosen != commands.end()) {
        const Handling handling(*this);
        dialog.OnSystemCommand(chosen->second);
    }
}

void DialogWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt delivers no drop, so drags without local files are turned away at
    // the window's edge.
    if (!localFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void DialogWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = localFiles(event->mimeData());
    if (paths.empty()) {
        return;
    }
    // The drop is answered before the handler runs, since that may take long. The paths are copies
    // and do not depend on the event's data.
    event->acceptProposedAction();
    const Handling handling(*this);
    dialog.OnFilesDropped(paths);
}

} // namespace boardload::qt
