#pragma once
// The knob as a Qt widget: it hands the window's events to the knob model and shows the surface
// the model draws on.

#include "presetedit/knob_model.h"
#include "qt/presetedit/painter_canvas.h"

#include <QLabel>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace presetedit {

class KnobWidget final : public QWidget {
    Q_OBJECT

public:
    explicit KnobWidget(QWidget* parent = nullptr);
    ~KnobWidget() override;

    int Position() const { return knob.Position(); }
    int Min() const { return knob.Min(); }
    int Max() const { return knob.Max(); }
    void SetPosition(int value) { knob.SetPosition(value); }
    void SetMin(int value) { knob.SetMin(value); }
    void SetMax(int value) { knob.SetMax(value); }
    void SetParams(int position, int min, int max) { knob.SetParams(position, min, max); }

    Color LineColor() const { return knob.LineColor(); }
    void SetLineColor(Color color) { knob.SetLineColor(color); }
    std::uint16_t PageSize() const { return knob.PageSize(); }
    void SetPageSize(std::uint16_t value) { knob.SetPageSize(value); }
    bool SpringLoaded() const { return knob.SpringLoaded(); }
    void SetSpringLoaded(bool value) { knob.SetSpringLoaded(value); }
    QLabel* PositionLabel() const { return positionLabel; }
    void SetPositionLabel(QLabel* label);
    QString Caption() const { return QString::fromStdString(knob.Caption()); }
    void SetCaption(const QString& text) { knob.SetCaption(text.toStdString()); }

    // A number the window gives the knob; the preset window marks its offset-encoded knob so.
    int Tag() const { return tag; }
    void SetTag(int value) { tag = value; }

    // The label beside the knob that says what its position stands for, which assistive
    // technology reads as the knob's value; without one, the position itself.
    void setReadout(QLabel* label) { readout = label; }
    QString valueText() const;

    const KnobModel& model() const { return knob; }

signals:
    // Every position update, also when nothing changed.
    void changed(presetedit::KnobWidget* sender);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Window;
    class Label;

    void surfaceDrawn(const QRect& area);
    void renewSurface();

    std::unique_ptr<Window> window;
    PainterCanvas canvas;
    KnobModel knob;
    std::unique_ptr<Label> labelAdapter;
    QLabel* positionLabel = nullptr;
    QPointer<QLabel> readout;
    QMetaObject::Connection labelGone;
    int tag = 0;
    bool surfaceStale = true;
    bool painting = false;
    QPoint lastPointer{-1, -1};
};

} // namespace presetedit
