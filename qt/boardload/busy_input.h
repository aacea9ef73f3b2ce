#pragma once
// The user's input to a window while its dialog's handler runs (InputGuard::busy), taken before
// the window's controls see it, so that none of them changes or starts a handler meanwhile:
// Escape and the close box go to the guard as the cancel, the Cancel button's clicks go on to
// it, the rest is dropped.

#include <QObject>

namespace boardload {
class InputGuard;
}

namespace boardload::qt {

class DialogWindow;

class BusyInput final : public QObject {
public:
    BusyInput(DialogWindow& window, InputGuard& input);
    ~BusyInput() override;
    BusyInput(const BusyInput&) = delete;
    BusyInput& operator=(const BusyInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isForWindow(QObject* watched) const;

    DialogWindow& window;
    InputGuard& input;
};

} // namespace boardload::qt
