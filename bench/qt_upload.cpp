#include "bench/qt_upload.h"

#include "boardload/resources.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <chrono>

namespace bench {

namespace {

// Sees events for every object in the application, so it must be created after the QApplication
// and destroyed before it. It returns false throughout, which lets each event go on to its
// receiver.
class PaintCounter final : public QObject {
public:
    PaintCounter(QWidget& watchedWindow, WindowPaints& counts)
        : window(watchedWindow), paints(counts) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || widget == nullptr || widget->window() != &window) {
            return false;
        }
        ++paints.events;
        // Child widgets count in events only; the figures below are about the window's own
        // painting.
        if (widget != &window) {
            return false;
        }
        ++paints.windowEvents;
        const QRect painted = static_cast<QPaintEvent*>(event)->region().boundingRect();
        // The bounding rectangle stands for the region: 400 by 150 in an 800 by 600 window gives
        // 60000 / 480000 = 0.125.
        const double share = static_cast<double>(painted.width()) * painted.height() /
                             (static_cast<double>(window.width()) * window.height());
        paints.largestShare = std::max(paints.largestShare, share);
        if (painted.contains(window.rect())) {
            ++paints.wholeWindow;
        }
        return false;
    }

private:
    QWidget& window;
    WindowPaints& paints;
};

} // namespace

void chooseQtPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

QtWindowUpload::QtWindowUpload(boardload::LinkSystems& machine, const std::string& path)
    // As in boardload: the window paints during the loader's waits.
    : clock(machine.clock), systems{machine.midi, machine.serial, clock}, loader(systems, files),
      dialogHost(loader, nullptr, &clock.wakeup()) {
    systems.messages = &dialogHost;
    dialogHost.initialise();
    dialogHost.window().show();
    // Let the window appear and paint once before the transfer.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    loader.OnFilesDropped({path});
}

QtWindowUpload::~QtWindowUpload() {
    // dialogHost is destroyed before loader and systems, so the pointer would otherwise outlast
    // the host.
    systems.messages = nullptr;
}

UploadOutcome QtWindowUpload::clickUpdate() {
    auto* update =
        qobject_cast<QPushButton*>(dialogHost.window().control(boardload::IdUpdateButton));
    const auto start = std::chrono::steady_clock::now();
    update->click();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {dialogHost.controlText(boardload::IdStatusBox), took.count()};
}

UploadOutcome uploadInQtWindow(boardload::LinkSystems& machine, const std::string& path,
                               WindowPaints& paints) {
    QtWindowUpload upload(machine, path);
    const PaintCounter counter(upload.host().window(), paints);
    return upload.clickUpdate();
}

} // namespace bench
