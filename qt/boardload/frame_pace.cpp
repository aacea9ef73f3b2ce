/*
 * Holds the newest text or position of each control in one map until a showing writes them all out
 * and empties it. The setters store first, then either show at once or leave that to a single-shot
 * timer.
 */
#include "qt/boardload/frame_pace.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace boardload::qt {

FramePace::FramePace() {
    frameEnd.setSingleShot(true);
    connect(&frameEnd, &QTimer::timeout, this, &FramePace::showAll);
}

FramePace::Change& FramePace::changeOf(QWidget& control) {
    Change& change = changes[&control];
    // A control at the address of one gone is a new one.
    if (!change.control) {
        change = {&control, std::nullopt, std::nullopt};
    }
    return change;
}

void FramePace::show(const QWidget& control) {
    if (!deferring || !control.isVisible()) {
        showAll();
        return;
    }
    // A running timer is left alone: restarted at each change, it could be put off for as long as
    // changes keep coming.
    if (!frameEnd.isActive()) {
        // Shown 5 ms ago, 11 ms are left; shown 40 ms ago, the negative rest is raised to 0.
        const auto left = lastShown + Frame - std::chrono::steady_clock::now();
        frameEnd.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(left),
                                std::chrono::milliseconds(0)));
    }
}

void FramePace::setText(QLabel& label, const QString& text) {
    changeOf(label).text = text;
    show(label);
}

void FramePace::setValue(QProgressBar& bar, int value) {
    changeOf(bar).value = value;
    show(bar);
}

void FramePace::deferChanges(bool defer) {
    deferring = defer;
    if (!deferring) {
        showAll();
    }
}

void FramePace::showAll() {
    frameEnd.stop();
    lastShown = std::chrono::steady_clock::now();
    for (auto& [key, change] : changes) {
        // A control deleted meanwhile is null here, and its change is dropped.
        if (auto* label = qobject_cast<QLabel*>(change.control.data()); label && change.text) {
            label->setText(*change.text);
        }
        if (auto* bar = qobject_cast<QProgressBar*>(change.control.data()); bar && change.value) {
            bar->setValue(*change.value);
        }
    }
    changes.clear();
}

} // namespace boardload::qt
