#include "qt/presetedit/knob_widget.h"

#include "qt/presetedit/knob_accessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace presetedit {

// The window side of the model: size, state and surface of this widget.
class KnobWidget::Window final : public KnobWindow {
public:
    explicit Window(KnobWidget& owner) : widget(owner) {}

    int width() const override { return widget.width(); }
    int height() const override { return widget.height(); }
    bool isEnabled() const override { return widget.isEnabled(); }
    bool isVisible() const override { return !widget.isHidden(); }
    bool hasFocus() const override { return widget.hasFocus(); }
    void takeFocus() override { widget.setFocus(Qt::MouseFocusReason); }
    void setSize(int side) override { widget.resize(side, side); }
    Canvas& canvas() override { return widget.canvas; }
    void invalidate() override {
        widget.surfaceStale = true;
        widget.update();
    }

private:
    KnobWidget& widget;
};

class KnobWidget::Label final : public KnobLabel {
public:
    explicit Label(QLabel& shown) : label(shown) {}

    void setCaption(const std::string& text) override {
        label.setText(QString::fromStdString(text));
    }
    void setEnabled(bool enabled) override { label.setEnabled(enabled); }
    void setVisible(bool visible) override { label.setVisible(visible); }

private:
    QLabel& label;
};

namespace {

KnobKey knobKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_PageUp:
        return KnobKey::PageUp;
    case Qt::Key_PageDown:
        return KnobKey::PageDown;
    case Qt::Key_End:
        return KnobKey::End;
    case Qt::Key_Home:
        return KnobKey::Home;
    case Qt::Key_Left:
        return KnobKey::Left;
    case Qt::Key_Up:
        return KnobKey::Up;
    case Qt::Key_Right:
        return KnobKey::Right;
    case Qt::Key_Down:
        return KnobKey::Down;
    default:
        return KnobKey::Other;
    }
}

MouseButton knobButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    default:
        return MouseButton::Middle;
    }
}

} // namespace

KnobWidget::KnobWidget(QWidget* parent)
    : QWidget(parent), window(std::make_unique<Window>(*this)),
      canvas(*this, [this](const QRect& area) { surfaceDrawn(area); }), knob(*window) {
    setMouseTracking(true);
    // A tab stop; a click takes the focus only inside the disc, which the model decides.
    setFocusPolicy(Qt::TabFocus);
    resize(40, 40);
    renewSurface();
    KnobAccessible::install();
    knob.OnChange = [this] {
        emit changed(this);
        // After the window's handlers, which rewrite the read-out.
        QAccessibleValueChangeEvent moved(this, knob.Position());
        QAccessible::updateAccessibility(&moved);
    };
    knob.onCreate();
}

KnobWidget::~KnobWidget() = default;

QString KnobWidget::valueText() const {
    return readout != nullptr ? readout->text() : QString::number(Position());
}

void KnobWidget::SetPositionLabel(QLabel* label) {
    if (label == positionLabel) {
        // The same label still shows the position afresh.
        knob.SetPositionLabel(labelAdapter.get());
        return;
    }
    disconnect(labelGone);
    labelAdapter = label != nullptr ? std::make_unique<Label>(*label) : nullptr;
    positionLabel = label;
    if (label != nullptr) {
        // The label may be deleted before the knob; then the knob forgets it.
        labelGone =
            connect(label, &QObject::destroyed, this, [this] { SetPositionLabel(nullptr); });
    }
    knob.SetPositionLabel(labelAdapter.get());
}

void KnobWidget::surfaceDrawn(const QRect& area) {
    if (!painting) {
        update(area);
    }
}

void KnobWidget::renewSurface() {
    // The corners outside the disc are never drawn on: the parent shows there.
    canvas.resetSurface(size(), devicePixelRatioF());
    surfaceStale = true;
}

bool KnobWidget::event(QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        knob.onVisibilityChanged();
    }
    return QWidget::event(event);
}

void KnobWidget::paintEvent(QPaintEvent* /*event*/) {
    if (surfaceStale) {
        painting = true;
        knob.Paint();
        painting = false;
        surfaceStale = false;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, canvas.surface());
}

void KnobWidget::resizeEvent(QResizeEvent* event) {
    knob.onResize(width(), height());
    renewSurface();
    QWidget::resizeEvent(event);
}

void KnobWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The model takes the angle from the latest movement; the window system reports one before
    // every press at a new place, and so do we, even when the pointer jumped there.
    if (at != lastPointer) {
        lastPointer = at;
        knob.MouseMove(at.x(), at.y());
    }
    knob.MouseDown(knobButton(event->button()), at.x(), at.y());
    // Accepted, so that the knob keeps the pointer until the button is released.
    event->accept();
}

void KnobWidget::mouseReleaseEvent(QMouseEvent* event) {
    knob.MouseUp();
    event->accept();
}

void KnobWidget::mouseMoveEvent(QMouseEvent* event) {
    lastPointer = event->position().toPoint();
    knob.MouseMove(lastPointer.x(), lastPointer.y());
    event->accept();
}

void KnobWidget::leaveEvent(QEvent* event) {
    lastPointer = {-1, -1};
    knob.onMouseLeave();
    QWidget::leaveEvent(event);
}

void KnobWidget::keyPressEvent(QKeyEvent* event) {
    const KnobKey key = knobKey(event->key());
    if (key == KnobKey::Other) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys stay with the knob instead of moving the focus.
    knob.KeyDown(key);
    event->accept();
}

void KnobWidget::focusInEvent(QFocusEvent* event) {
    knob.onFocusIn();
    QWidget::focusInEvent(event);
}

void KnobWidget::focusOutEvent(QFocusEvent* event) {
    knob.onFocusOut();
    QWidget::focusOutEvent(event);
}

void KnobWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        knob.onEnabledChanged();
    } else if (event->type() == QEvent::PaletteChange) {
        knob.onParentColorChanged(ColorRole::Parent);
    }
    QWidget::changeEvent(event);
}

} // namespace presetedit
