#pragma once
// The number box of the preset window: a whole number between MinValue and MaxValue whose text
// the user may also type. A text that is no number counts as MinValue, and the box then shows it.
// Ctrl+Z and the redo keys go to the window's undo and redo.

#include <QSpinBox>

namespace presetedit {

class NumberBox final : public QSpinBox {
    Q_OBJECT

public:
    explicit NumberBox(QWidget* parent = nullptr);

    // The number the text shows.
    int Value();
    void SetValue(int value) { setValue(value); }
    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }

protected:
    // Undo and redo are the editor's, which takes every typed number as its step, not the
    // text's.
    bool event(QEvent* event) override;
    // Instead of falling back to the last value when the user leaves a half-typed text.
    void fixup(QString& input) const override;
};

} // namespace presetedit
