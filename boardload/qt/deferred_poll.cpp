#include "deferred_poll.h"

#include "display_pace.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace boardload::qt {

namespace {

// Watches the events that one poll delivers: notes that there were some, and takes a plain
// Escape press meant for the watched window out of the stream, so that it is reported instead
// of closing the window.
class PollWatch final : public QObject {
public:
    explicit PollWatch(QWidget& watchedWindow) : window(watchedWindow) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PollWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    PollWatch(const PollWatch&) = delete;
    PollWatch& operator=(const PollWatch&) = delete;

    PendingMessage result() const {
        return escape     ? PendingMessage::EscapeKey
               : sawEvent ? PendingMessage::Other
                          : PendingMessage::None;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        sawEvent = true;
        if (event->type() != QEvent::KeyPress || !isForWindow(watched)) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape) {
            return false;
        }
        if (!key->isAutoRepeat() && !key->modifiers().testFlag(Qt::AltModifier)) {
            escape = true;
        }
        return true;
    }

private:
    bool isForWindow(QObject* watched) const {
        // A box or dialog opened meanwhile keeps its own Escape.
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget != nullptr && widget->window() == &window;
    }

    QWidget& window;
    bool sawEvent = false;
    bool escape = false;
};

// The more telling of two findings.
PendingMessage stronger(PendingMessage a, PendingMessage b) {
    if (a == PendingMessage::EscapeKey || b == PendingMessage::EscapeKey) {
        return PendingMessage::EscapeKey;
    }
    return a == PendingMessage::Other || b == PendingMessage::Other ? PendingMessage::Other
                                                                    : PendingMessage::None;
}

} // namespace

DeferredPoll& DeferredPoll::ofApplication() {
    static DeferredPoll poll;
    return poll;
}

PendingMessage DeferredPoll::poll(QWidget& window) {
    const auto now = std::chrono::steady_clock::now();
    // Polls far apart (after each sector of an erasure, say) take the events at once, so that a
    // key pressed during the wait is seen by the poll after it.
    const bool inFastLoop = lastPoll && now - *lastPoll < Interval;
    lastPoll = now;
    // The loader did not wait since its last poll: nothing else makes that pass.
    if (askedFor) {
        runPass();
    }
    askedFor = &window;
    if (!inFastLoop) {
        runPass();
    }
    const PendingMessage result = foundFor == &window ? found : PendingMessage::None;
    found = PendingMessage::None;
    foundFor = nullptr;
    // Until the pass, the window's changes wait for the pace rather than being drawn at once.
    const DisplayPace::PollPass marked(DisplayPace::ofApplication(), window);
    return result;
}

void DeferredPoll::runAsked() {
    // A pass is asked for only by a poll, so the ask is as old as the last poll.
    if (askedFor && std::chrono::steady_clock::now() - *lastPoll < Interval) {
        runPass();
    }
}

void DeferredPoll::runPass() {
    // Taken first: the pass may read the clock again.
    const QPointer<QWidget> window = std::exchange(askedFor, nullptr);
    DisplayPace& pace = DisplayPace::ofApplication();
    const DisplayPace::PollPass marked(pace, *window);
    pace.catchUp();
    const auto now = std::chrono::steady_clock::now();
    if (lastPass && now - *lastPass < Interval) {
        return;
    }
    lastPass = now;
    const PollWatch watch(*window);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!window) {
        return; // closed by the pass: no poll of it follows
    }
    if (foundFor != window) {
        found = PendingMessage::None;
    }
    found = stronger(found, watch.result());
    foundFor = window;
}

} // namespace boardload::qt
