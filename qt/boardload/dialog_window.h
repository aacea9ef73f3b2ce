#pragma once
// One dialog template built into Qt widgets, each control at the template's place and size, and
// the user's actions reported to the dialog's InputGuard: clicks, choices and typing, Escape and
// the close box, presses on the background, dropped files, and the window's own menu. A Linux
// desktop lets no program extend the window manager's menu: the entries the dialog asked for are
// offered on the context menu instead, and the first one, the About entry, under F1 too. What
// the controls show, QtDialogHost draws from the model.

#include "boardload/input_guard.h"
#include "boardload/resources.h"
#include "boardload/template_host.h"
#include "qt/boardload/busy_input.h"

#include <QDialog>
#include <map>

class QButtonGroup;

namespace boardload::qt {

class DialogWindow final : public QDialog {
    Q_OBJECT

public:
    // The radio groups and menu entries come from `model`, the input goes to `input`.
    DialogWindow(const DialogTemplate& dialogTemplate, const TemplateHost& model, InputGuard& input,
                 QWidget* owner);

    // Null for an id the template does not have.
    QWidget* control(int id) const;

    // Escape and the close box.
    void reject() override;
    // The end of the dialog's run, which may come from its handler.
    void done(int result) override;
    // Within done(): the window closes itself, no user closes it.
    bool isEnding() const { return ending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    QWidget* buildControl(const ControlTemplate& control, const QRect& area);
    // The Qt group of the model's radio group, which moves the check mark with the arrow keys.
    QButtonGroup& radioGroup(int id);

    const DialogTemplate& layout;
    const TemplateHost& model;
    InputGuard& input;
    std::map<int, QWidget*> controls;
    std::map<int, QButtonGroup*> radioGroups;
    std::map<QObject*, int> notifyingLabels;
    bool ending = false;
    BusyInput busyInput;
};

} // namespace boardload::qt
