#pragma once
// A drop-down list whose closed box shows as much of its entry as fits, instead of cutting it
// off unmarked: a text too wide drops the folders of a path it names first ("COM10 (ttyUSB10)"
// for "COM10 (/dev/ttyUSB10)"), so that the device's own name stays readable, then gives way at
// its end ("…"). The opened list shows every entry whole.

#include <QComboBox>
#include <QString>

namespace boardload::qt {

class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // What the closed box shows of its current entry.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace boardload::qt
