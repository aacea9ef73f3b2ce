/*
 * Keeps label texts and bar positions back while their window is polled in quick succession, and
 * shows them together. The setters record a change, merged per widget by changeOf, and
 * showUnlessBusy decides whether it may wait; the getters look at waiting changes first. What
 * waits leaves through showAll, called by the catch-up methods or by a single-shot timer. PollPass
 * brackets each poll and supplies the state those decisions rest on.
 */
#include "display_pace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

namespace boardload::qt {

DisplayPace& DisplayPace::ofApplication() {
    static DisplayPace pace;
    return pace;
}

// One entry per widget, so a later text or value overwrites the one waiting. A new entry also arms
// the timer, so a change is shown even if no poll follows. The reference holds only until the list
// changes.
DisplayPace::Change& DisplayPace::changeOf(QWidget& widget) {
    const auto found =
        std::find_if(changes.begin(), changes.end(),
                     [&widget](const Change& change) { return change.widget == &widget; });
    if (found != changes.end()) {
        return *found;
    }
    showWhenIdle();
    return changes.emplace_back(Change{&widget, std::nullopt, std::nullopt});
}

const DisplayPace::Change* DisplayPace::findChange(const QWidget& widget) const {
    const auto found =
        std::find_if(changes.begin(), changes.end(),
                     [&widget](const Change& change) { return change.widget == &widget; });
    return found == changes.end() ? nullptr : &*found;
}

void DisplayPace::showUnlessBusy(const QWidget& widget) {
    // A change waits only if its own window was polled less than a frame ago: after 5 ms it waits,
    // after 16 ms it is shown.
    if (widget.window() != polledWindow || std::chrono::steady_clock::now() - lastPoll >= Frame) {
        showAll();
    }
}

void DisplayPace::changed(QWidget& widget) {
    changeOf(widget);
    showUnlessBusy(widget);
}

void DisplayPace::setText(QLabel& label, const QString& text) {
    changeOf(label).text = text;
    showUnlessBusy(label);
}

QString DisplayPace::text(const QLabel& label) const {
    const Change* change = findChange(label);
    // An entry made by changed() alone carries no text, so the label's own text is the answer.
    return change != nullptr && change->text ? *change->text : label.text();
}

void DisplayPace::setValue(QProgressBar& bar, int value) {
    changeOf(bar).value = value;
    showUnlessBusy(bar);
}

int DisplayPace::value(const QProgressBar& bar) const {
    const Change* change = findChange(bar);
    return change != nullptr && change->value ? *change->value : bar.value();
}

void DisplayPace::catchUp() {
    if (!changes.empty() && std::chrono::steady_clock::now() - lastShown >= Frame) {
        showAll();
    }
}

void DisplayPace::catchUpInWait() {
    if (std::chrono::steady_clock::now() - lastPoll >= Frame) {
        catchUp();
    }
}

void DisplayPace::showAll() {
    if (changes.empty()) {
        return;
    }
    lastShown = std::chrono::steady_clock::now();
    // Showing may lead to further changes: take the list first.
    const std::vector<Change> due = std::move(changes);
    changes.clear();
    for (const Change& change : due) {
        if (!change.widget) {
            continue; // its window has gone
        }
        if (auto* label = qobject_cast<QLabel*>(change.widget); label && change.text) {
            label->setText(*change.text);
        }
        if (auto* bar = qobject_cast<QProgressBar*>(change.widget); bar && change.value) {
            bar->setValue(*change.value);
        }
        // Drawn now: a busy wait may follow, with no event loop to draw it.
        if (change.widget->isVisible()) {
            change.widget->repaint();
        }
    }
}

void DisplayPace::showWhenIdle() {
    if (idleShowArmed) {
        return;
    }
    // At most one timer runs at a time, however many changes come in before it fires.
    idleShowArmed = true;
    QTimer::singleShot(Frame, QCoreApplication::instance(), [this] {
        idleShowArmed = false;
        if (polling) {
            missedInPoll = true; // the loader's poll: its waits show them, or the next timer
        } else {
            showAll();
        }
    });
}

DisplayPace::PollPass::PollPass(DisplayPace& pace, QWidget& window) : held(pace) {
    held.polling = true;
    held.polledWindow = &window;
}

DisplayPace::PollPass::~PollPass() {
    // Taken at the end, so the time the pass itself took does not count towards the frame.
    held.lastPoll = std::chrono::steady_clock::now();
    held.polling = false;
    // The timer fired during the poll and showed nothing; it is armed again for what still waits.
    if (held.missedInPoll) {
        held.missedInPoll = false;
        held.showWhenIdle();
    }
}

} // namespace boardload::qt
