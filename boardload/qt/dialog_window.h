#pragma once
// One dialog template built into Qt widgets, each control at the template's place and size, and
// the user's actions routed to the core dialog: clicks and selection changes to OnCommand, OK and
// Cancel to OnOk and OnCancel, presses on the background to OnBackgroundPressed, dropped files to
// OnFilesDropped and the window's About entry to OnSystemCommand.

#include "framework.h"
#include "resources.h"

#include <QDialog>
#include <QString>
#include <map>
#include <optional>

class QButtonGroup;

namespace boardload::qt {

// An entry the window offers besides its controls: on the context menu and under F1, since a
// Linux desktop lets no program extend the window manager's menu.
struct WindowMenuEntry {
    unsigned commandId;
    QString text;
};

// What a window offers beyond its template.
struct WindowExtras {
    std::optional<WindowMenuEntry> menuEntry;
    bool acceptsFiles = false;
};

class DialogWindow final : public QDialog {
    Q_OBJECT

public:
    DialogWindow(const DialogTemplate& dialogTemplate, Dialog& dialog, QWidget* owner,
                 WindowExtras extras);

    // Null for an id the template does not have.
    QWidget* control(int id) const;
    const DialogTemplate& dialogTemplate() const { return layout; }
    // True while a handler of the core dialog runs. A transfer takes the window's messages one
    // at a time meanwhile, and the close box must not end the window under it.
    bool isHandling() const { return handlerDepth > 0; }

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
    std::optional<WindowMenuEntry> menuEntry;
    std::map<int, QWidget*> controls;
    std::map<QObject*, int> notifyingLabels;
    int handlerDepth = 0;
};

} // namespace boardload::qt
