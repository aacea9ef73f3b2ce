/*
 * Answers Qt's accessibility queries for a knob by reading the widget at each call, with no copy
 * of its state to keep in step. The factory wraps knobs alone and gives null for other objects,
 * which leaves them to Qt's other factories.
 */
#include "qt/presetedit/knob_accessible.h"

#include "qt/presetedit/knob_widget.h"

#include <algorithm>
#include <mutex>

namespace presetedit {

namespace {

QAccessibleInterface* knobInterface(const QString& /*className*/, QObject* object) {
    auto* knob = qobject_cast<KnobWidget*>(object);
    return knob != nullptr ? new KnobAccessible(knob) : nullptr;
}

} // namespace

KnobAccessible::KnobAccessible(KnobWidget* knob) : QAccessibleWidget(knob, QAccessible::Slider) {}

void KnobAccessible::install() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(knobInterface); });
}

KnobWidget* KnobAccessible::knob() const {
    // The cast holds because the constructor accepts nothing but a KnobWidget.
    return static_cast<KnobWidget*>(widget());
}

void* KnobAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The base class does not know of the value interface added here; without this case Qt would
    // find no value to read or set.
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString KnobAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        return !knob()->accessibleName().isEmpty() ? knob()->accessibleName()
                                                   : knob()->objectName();
    case QAccessible::Value:
        return knob()->valueText();
    default:
        // The description is the knob's hint, which tells its range.
        return QAccessibleWidget::text(kind);
    }
}

QVariant KnobAccessible::currentValue() const {
    return knob()->Position();
}

void KnobAccessible::setCurrentValue(const QVariant& value) {
    // A variant that does not convert to a number arrives as 0.
    knob()->SetPosition(value.toInt());
}

QVariant KnobAccessible::maximumValue() const {
    // Min may be the larger end: with Min 10 and Max 0, this reports 10 and minimumValue 0.
    return std::max(knob()->Min(), knob()->Max());
}

QVariant KnobAccessible::minimumValue() const {
    return std::min(knob()->Min(), knob()->Max());
}

QVariant KnobAccessible::minimumStepSize() const {
    return 1;
}

} // namespace presetedit
