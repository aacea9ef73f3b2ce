#pragma once
// What assistive technology sees of a knob: a slider whose value is the knob's position, within
// its range, and whose value text is the read-out beside it. Its name is the knob's accessible
// name (the window gives it the caption of the knob's include box), else the knob's own name.

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace presetedit {

class KnobWidget;

class KnobAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit KnobAccessible(KnobWidget* knob);

    // Tells Qt to give every knob this interface; the first knob made does it.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    KnobWidget* knob() const;
};

} // namespace presetedit
