/*
 * Filters events for the whole application, but acts only while the guard is busy. A close request
 * for the window then becomes a cancel. Events that are not input, or that belong to other
 * windows, pass, as do mouse clicks on the Cancel control. Escape cancels, and it is swallowed
 * like the rest of the window's input.
 */
#include "qt/boardload/busy_input.h"

#include "boardload/input_guard.h"
#include "qt/boardload/dialog_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace boardload::qt {

namespace {

// Paint, timer and mouse-move events are not listed and so pass, which lets the window go on
// drawing while its input is held back.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// A plain press of Escape, as the window's Cancel takes it.
bool isEscape(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.key() == Qt::Key_Escape && !key.isAutoRepeat() &&
           !key.modifiers().testFlag(Qt::AltModifier);
}

bool isMouseInput(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

} // namespace

BusyInput::BusyInput(DialogWindow& busyWindow, InputGuard& guard)
    : window(busyWindow), input(guard) {
    QCoreApplication::instance()->installEventFilter(this);
}

BusyInput::~BusyInput() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool BusyInput::eventFilter(QObject* watched, QEvent* event) {
    if (!input.busy()) {
        return false;
    }
    // During done() the close has to pass, or a handler that ends the dialog could not close its
    // own window.
    if (event->type() == QEvent::Close && watched == &window && !window.isEnding()) {
        event->ignore(); // the window stays
        input.cancel();
        return true;
    }
    if (!isUserInput(event->type()) || !isForWindow(watched)) {
        return false;
    }
    // In a template without IdCancel this compares with null and never matches. Only the mouse
    // gets through: Space on a focused Cancel button is dropped.
    if (watched == window.control(IdCancel) && isMouseInput(event->type())) {
        return false;
    }
    // Escape is consumed below as well; passed on, it would reach QDialog, whose reject() would
    // cancel a second time.
    if (isEscape(*event)) {
        input.cancel();
    }
    // Taken here, so that it goes on to no parent; a drag is refused.
    event->setAccepted(event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove);
    return true;
}

bool BusyInput::isForWindow(QObject* watched) const {
    // A box or dialog opened meanwhile keeps its own input.
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && widget->window() == &window;
}

} // namespace boardload::qt
