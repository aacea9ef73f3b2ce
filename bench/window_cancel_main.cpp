// tonquill_window_cancel: how soon a wait of the loader's window ends after Escape. One Update
// of FILE in the window as boardload builds it, over the machine's MIDI system, to a `tonquill
// sim` made to hold the Update in a wait. Once the status box shows TEXT, and the margin later,
// an Escape key press is posted to the window, as a user's key arrives. The wait has ended when
// the abort question is up (it is answered OK), or, where the Update asks nothing (the restart
// wait), when the Update button's handler has returned.
//
//     tonquill_window_cancel FILE --text TEXT [--margin-ms N]
//
// Every message box is answered with its default button (OK, Yes). Prints one line of
// key=value pairs.

#include "bench/qt_upload.h"
#include "boardload/resources.h"
#include "platform/midi_rtmidi.h"
#include "platform/serial_posix.h"

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using Moment = std::chrono::steady_clock::time_point;

struct Run {
    std::string path;
    std::string text;
    int marginMs = 300;
};

double millisecondsBetween(Moment from, Moment to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

QMessageBox* shownMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Watches the status box and the message boxes during the Update: its timer fires in the
// window's event passes, once a frame while the loader waits and at once in a box's own loop.
// Once the Escape is posted it also notes when the window takes it.
class CancelWatch final : public QObject {
public:
    CancelWatch(boardload::qt::QtDialogHost& watchedHost, const Run& run)
        : host(watchedHost), waitText(run.text), margin(run.marginMs) {
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(1);
        connect(&ticks, &QTimer::timeout, this, [this] { look(); });
        ticks.start();
    }
    ~CancelWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

    std::optional<Moment> posted; // the Escape
    std::optional<Moment> taken;  // by the window's event filters
    std::optional<Moment> asked;  // the abort question up
    std::string boxes;            // the texts of the boxes answered, "; " between them

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!taken && event->type() == QEvent::KeyPress && widget != nullptr &&
            widget->window() == &host.window()) {
            taken = std::chrono::steady_clock::now();
        }
        return false;
    }

private:
    void look() {
        const Moment now = std::chrono::steady_clock::now();
        if (QMessageBox* box = shownMessageBox()) {
            answer(*box, now);
            return;
        }
        if (!seen && host.controlText(boardload::IdStatusBox).find(waitText) != std::string::npos) {
            seen = now;
        }
        if (seen && !posted && now - *seen >= margin) {
            postEscape();
        }
    }

    void answer(QMessageBox& box, Moment now) {
        const std::string text = box.text().toStdString();
        if (posted && !asked && text == boardload::text(boardload::Text::AbortUpdateQuestion)) {
            asked = now;
        }
        boxes += (boxes.empty() ? "" : "; ") + text;
        box.defaultButton()->click();
    }

    void postEscape() {
        // Installed after the window's own filter, so it sees the key first.
        QCoreApplication::instance()->installEventFilter(this);
        posted = std::chrono::steady_clock::now();
        QCoreApplication::postEvent(
            &host.window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }

    boardload::qt::QtDialogHost& host;
    std::string waitText;
    std::chrono::milliseconds margin;
    std::optional<Moment> seen;
    QTimer ticks;
};

} // namespace

int main(int argc, char** argv) {
    Run run;
    CLI::App app("One Update of FILE in the loader's window, with an Escape posted during the "
                 "wait whose status text is TEXT");
    app.add_option("FILE", run.path, "The file to write")->required()->check(CLI::ExistingFile);
    app.add_option("--text", run.text, "The status text of the wait")->required();
    app.add_option("--margin-ms", run.marginMs, "How long the wait runs before the Escape")
        ->check(CLI::NonNegativeNumber);
    CLI11_PARSE(app, argc, argv);

    bench::chooseQtPlatform();
    QApplication application(argc, argv);
    // As qt/boardload/main.cpp builds its systems.
    platform::RtMidiSystem midi("Tonquill Window Cancel");
    platform::PosixSerialSystem serial;
    boardload::SteadyClock steadyClock;
    boardload::LinkSystems systems{midi, serial, steadyClock};
    bench::QtWindowUpload upload(systems, run.path);

    const CancelWatch watch(upload.host(), run);
    const bench::UploadOutcome outcome = upload.clickUpdate();
    const Moment returned = std::chrono::steady_clock::now();

    const bool askedAbort = watch.asked.has_value();
    const Moment end = askedAbort ? *watch.asked : returned;
    const auto since = [&watch](std::optional<Moment> moment) {
        return watch.posted && moment ? millisecondsBetween(*watch.posted, *moment) : -1.0;
    };
    std::printf("text=\"%s\" margin_ms=%d escape=%s ended_by=%s ms=%.1f taken_ms=%.1f "
                "update_s=%.3f boxes=\"%s\" result=\"%s\"\n",
                run.text.c_str(), run.marginMs, watch.posted ? "posted" : "none",
                askedAbort ? "question" : "return", since(end), since(watch.taken), outcome.seconds,
                bench::onOneLine(watch.boxes).c_str(), bench::onOneLine(outcome.result).c_str());
    std::fflush(stdout);
    return watch.posted ? 0 : 1;
}
