#pragma once
// The user's input to a window whose dialog handler runs. The loader's waits run the event loop
// meanwhile, so that the window paints and moves; a click or key taken there would start a
// second handler under the first, so such input is dropped. Escape and the close box are what
// the user may still ask for: the end of the wait.

#include <QObject>
#include <functional>

class QWidget;

namespace boardload::qt {

class BusyInput final : public QObject {
public:
    BusyInput(QWidget& window, std::function<void()> cancelRequest);
    ~BusyInput() override;
    BusyInput(const BusyInput&) = delete;
    BusyInput& operator=(const BusyInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isForWindow(QObject* watched) const;

    QWidget& window;
    std::function<void()> requestCancel;
};

} // namespace boardload::qt
