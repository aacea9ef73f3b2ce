#pragma once
// When a transfer's polls of the window take its events. The loader polls after every answer
// of the board, just before it sends the next packet: an event pass there, with the repaints it
// makes, kept the packet from leaving in the link's current cycle (on JACK a whole period per
// such packet). So a poll in such a fast loop only asks for the pass and answers with what the
// pass before it found; the pass itself runs at the loader's next reading of its clock
// (WindowClock), when the packet is out and the loader waits for the board anyway. One per
// application, GUI thread only.

#include "framework.h"

#include <QPointer>
#include <chrono>
#include <optional>

class QWidget;

namespace boardload::qt {

class DeferredPoll {
public:
    // How often a running transfer takes the window's events: often enough for a key or a move
    // of the window to feel immediate, rarely enough not to slow the transfer.
    static constexpr std::chrono::milliseconds Interval{16};

    static DeferredPoll& ofApplication();

    // The loader's poll of `window`: what the last pass for it found since the previous poll.
    // In a fast loop of polls it asks for the pass; a pass the previous poll asked for and no
    // wait has made runs now, and so does the pass of a poll long after the previous one.
    PendingMessage poll(QWidget& window);
    // Makes the pass the last poll asked for, unless that poll is an interval ago: then the
    // transfer has ended, and its pass is left to the event loop.
    void runAsked();

private:
    DeferredPoll() = default;
    void runPass();

    QPointer<QWidget> askedFor;
    std::optional<std::chrono::steady_clock::time_point> lastPoll;
    QPointer<QWidget> foundFor;
    PendingMessage found = PendingMessage::None;
    std::optional<std::chrono::steady_clock::time_point> lastPass;
};

} // namespace boardload::qt
