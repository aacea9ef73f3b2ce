#pragma once
// When a window busy with a transfer shows what changed. During a transfer the loader sets the
// status box and the progress bar after every packet, hundreds of times a second, between a
// board's answer and the next packet; drawing each change there cost a packet more than the rest
// of its turnaround. While the loader polls the window that often, texts and bar positions are
// kept here and shown at most once a display frame: by the event pass each poll asks for, made
// once the next packet has left (DeferredPoll), by the clock of the loader's longer busy waits
// (WindowClock), and by the event loop once the handler returns. Otherwise they are shown at once,
// as always. One per application, GUI thread only.

#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QWidget;

namespace boardload::qt {

class DisplayPace {
public:
    static constexpr std::chrono::milliseconds Frame{16};

    static DisplayPace& ofApplication();

    // A control to be drawn again.
    void changed(QWidget& widget);
    void setText(QLabel& label, const QString& text);
    // The text last set, shown or not.
    QString text(const QLabel& label) const;
    void setValue(QProgressBar& bar, int value);
    int value(const QProgressBar& bar) const;
    // Shows what changed if a frame has passed since it was last shown.
    void catchUp();
    // The same in a busy wait, unless the loader polled within the last frame: then the wait is
    // one of a transfer's, for an answer that may arrive any moment, and the polls' own passes
    // show the changes, just after a packet has left.
    void catchUpInWait();
    // Shows what changed now.
    void showAll();

    // The loader polls the window; the event pass, if it makes one, leaves what changed to the
    // pace rather than drawing it.
    class PollPass {
    public:
        PollPass(DisplayPace& pace, QWidget& window);
        ~PollPass();
        PollPass(const PollPass&) = delete;
        PollPass& operator=(const PollPass&) = delete;

    private:
        DisplayPace& held;
    };

private:
    struct Change {
        QPointer<QWidget> widget;
        std::optional<QString> text;
        std::optional<int> value;
    };

    DisplayPace() = default;
    Change& changeOf(QWidget& widget);
    // Shows the changes at once unless the loader is polling the control's window in a fast loop.
    void showUnlessBusy(const QWidget& widget);
    const Change* findChange(const QWidget& widget) const;
    // Once the event loop runs again outside a poll, whatever is left is shown.
    void showWhenIdle();

    std::vector<Change> changes;
    std::chrono::steady_clock::time_point lastShown;
    QPointer<QWidget> polledWindow;
    std::chrono::steady_clock::time_point lastPoll;
    bool polling = false;
    bool idleShowArmed = false;
    bool missedInPoll = false;
};

} // namespace boardload::qt
