#pragma once
// When a window's labels show new texts and its progress bars new positions. During a transfer
// both change after every packet, hundreds of times a second, and each showing is a paint (the
// bar's a synchronous one); made where it is set, it would come between the board's answer and
// the next packet. While changes are deferred they show at the window's next event pass, at most
// once a display frame, which the loader's waits make once the packet has left. Otherwise, and
// for a control that cannot be seen, they show at once.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <optional>

class QLabel;
class QProgressBar;
class QWidget;

namespace boardload::qt {

class FramePace final : public QObject {
public:
    static constexpr std::chrono::milliseconds Frame{16};

    FramePace();

    void setText(QLabel& label, const QString& text);
    void setValue(QProgressBar& bar, int value);
    // While an update runs.
    void deferChanges(bool defer);
    // Shows every change still waiting (before a message box, say, so that the window behind
    // it shows what led to it).
    void showAll();

private:
    struct Change {
        QPointer<QWidget> control;
        std::optional<QString> text;
        std::optional<int> value;
    };

    Change& changeOf(QWidget& control);
    void show(const QWidget& control);

    std::map<const QWidget*, Change> changes;
    std::chrono::steady_clock::time_point lastShown;
    bool deferring = false;
    QTimer frameEnd;
};

} // namespace boardload::qt
