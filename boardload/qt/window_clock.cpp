#include "window_clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>

namespace boardload::qt {

std::uint32_t WindowClock::milliseconds() {
    if (!inPass && std::chrono::steady_clock::now() - lastPass >= Frame) {
        takeEvents(QEventLoop::AllEvents);
    }
    return source.milliseconds();
}

void WindowClock::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QCoreApplication* application = QCoreApplication::instance();
    if (inPass || dispatcher == nullptr || application == nullptr ||
        QThread::currentThread() != application->thread()) {
        Clock::waitUntil(deadline, seen);
        return;
    }
    // Told under the wakeup's lock, from the input's thread: waking the dispatcher allocates
    // nothing and blocks nobody.
    wakeup().setListener([dispatcher] { dispatcher->wakeUp(); });
    for (;;) {
        // The reading runs what the time source has come due.
        const auto left = static_cast<std::int32_t>(deadline - source.milliseconds());
        if (left < 0 || wakeup().generation() != seen) {
            break;
        }
        // One millisecond more: the count moves on within its millisecond.
        auto wakeIn = std::chrono::milliseconds(left + 1);
        if (const auto next = source.nextEventAt()) {
            wakeIn = std::min(wakeIn, std::chrono::ceil<std::chrono::milliseconds>(
                                          *next - std::chrono::steady_clock::now()));
        }
        if (wakeIn.count() <= 0) {
            continue;
        }
        // Nothing is connected to the timer: its event ends the pass it comes in.
        QTimer wakeTimer;
        wakeTimer.setSingleShot(true);
        wakeTimer.setTimerType(Qt::PreciseTimer);
        wakeTimer.start(wakeIn);
        while (wakeup().generation() == seen && wakeTimer.isActive()) {
            takeEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    wakeup().setListener(nullptr);
}

void WindowClock::takeEvents(QEventLoop::ProcessEventsFlags flags) {
    inPass = true;
    QCoreApplication::processEvents(flags);
    inPass = false;
    lastPass = std::chrono::steady_clock::now();
}

} // namespace boardload::qt
