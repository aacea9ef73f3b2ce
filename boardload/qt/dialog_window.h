#pragma once
// One dialog template built into Qt widgets, each control at the template's place and size, and
// the user's actions routed to the core dialog: clicks and selection changes to OnCommand, OK and
// Cancel to OnOk and OnCancel, presses on the background to OnBackgroundPressed, dropped files to
// OnFilesDropped and the window's About entry to OnSystemCommand.

#include "boardload/dialog.h"
#include "boardload/qt/busy_input.h"
#include "boardload/resources.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QButtonGroup;

namespace boardload::qt {

// An entry the dialog asked for on the window's own menu. A Linux desktop lets no program extend
// the window manager's menu: the entries are offered on the context menu instead, and the first
// one, the About entry, under F1 too.
struct WindowMenuEntry {
    unsigned commandId;
    QString text;
};

class DialogWindow final : public QDialog {
    Q_OBJECT

public:
    DialogWindow(const DialogTemplate& dialogTemplate, Dialog& dialog, QWidget* owner);

    // Null for an id the template does not have.
    QWidget* control(int id) const;
    void appendMenuEntry(WindowMenuEntry entry) { menuEntries.push_back(std::move(entry)); }
    const DialogTemplate& dialogTemplate() const { return layout; }
    // True while a handler of the core dialog runs: its waits run the event loop, and the
    // user's input to the window is dropped meanwhile (BusyInput).
    bool isHandling() const { return handlerDepth > 0; }
    // What Escape and the close box ask for while a handler runs.
    void onCancelRequest(std::function<void()> request) { cancelRequest = std::move(request); }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Handling;

    void buildControls();
    QWidget* buildControl(const ControlTemplate& control, const QRect& area,
                          QButtonGroup*& radioGroup);
    void pressButton(int id);
    void pressOk();

    const DialogTemplate& layout;
    Dialog& dialog;
    std::vector<WindowMenuEntry> menuEntries;
    std::map<int, QWidget*> controls;
    std::map<QObject*, int> notifyingLabels;
    int handlerDepth = 0;
    std::unique_ptr<BusyInput> busyInput;
    std::function<void()> cancelRequest;
};

} // namespace boardload::qt
