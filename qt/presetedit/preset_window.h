#pragma once
// The preset editor's window: a control and an include check box for each of the 26
// preset parameters, five knob read-outs, a file name box, Load and Save, built from the editor's
// layout beneath a menu bar of the edits (undo, redo, the A/B slots). It draws the editor's model
// (PresetEditor) and hands it what the user does; it asks before it closes on unsaved changes.

#include "presetedit/editor_layout.h"
#include "presetedit/editor_scale.h"
#include "presetedit/preset_editor.h"
#include "qt/presetedit/knob_widget.h"
#include "qt/presetedit/number_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <string_view>
#include <vector>

namespace presetedit {

class PresetWindow final : public QWidget {
    Q_OBJECT

public:
    // Drawn in the layout's font families at the given size, its places scaled to that font.
    explicit PresetWindow(int fontPixelSize = editorLayout().fontPixelSize,
                          QWidget* parent = nullptr);

    // What the window shows: the value a parameter's control shows and its include check box.
    int value(const PresetParam& param) const;
    bool isIncluded(const PresetParam& param) const;

    QCheckBox* includeBox(const PresetParam& param) const { return rows[param.index].check; }
    // How the layout's places were scaled for the window's font.
    const EditorScale& layoutScale() const { return scale; }
    // The model the window draws, for the tests to edit as the user would.
    PresetEditor& model() { return editor; }

    // Reads a preset into the controls as Load does once its dialog has a name, and shows the
    // name; a file that fails while being read says "Read Failed." on stdout, and one that gave
    // no record (or could not be opened) says so too and leaves the window as it was.
    PresetFileStatus loadPresetFile(const QString& name);
    // The preset named on the command line: loaded as above, said at once.
    void openAtStart(const QString& name);

    QGroupBox* globalGroup;
    QGroupBox* reverbGroup;
    QGroupBox* chorusGroup;
    QGroupBox* routingGroup;
    QLabel* fileNameLabel;
    QLabel* versionLabel;
    QLabel* creditLabel;
    QLineEdit* PresetFileName;
    QPushButton* ButtonLoadPreset;
    QPushButton* ButtonSavePreset;
    KnobWidget* GeneralOutputLevel;
    KnobWidget* EqLowFreq;
    KnobWidget* EqLowGain;
    KnobWidget* EqHighFreq;
    KnobWidget* EqHighGain;
    QLabel* GeneralOutputLevelLabel;
    QLabel* EqLowFreqLabel;
    QLabel* EqLowGainLabel;
    QLabel* EqHighFreqLabel;
    QLabel* EqHighGainLabel;
    QFileDialog* openDialog;
    QFileDialog* saveDialog;
    QMenuBar* menuBar;
    // Beneath the menu bar: where the layout places its groups, labels and buttons.
    QWidget* editorArea;
    QAction* undoAction;
    QAction* redoAction;
    QAction* slotAAction;
    QAction* slotBAction;
    QAction* copySlotAction;

public slots:
    void loadPreset();
    // Whether the preset was saved.
    bool savePreset();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls of one parameter: its include box, the one value control of its kind, and a
    // knob's read-out.
    struct Row {
        QCheckBox* check = nullptr;
        QComboBox* choice = nullptr;
        NumberBox* number = nullptr;
        KnobWidget* knob = nullptr;
        QLabel* readout = nullptr;
    };

    void setUp();
    void createMenus();
    void drawEdits();
    // Asks about the edited slot's unsaved changes: whether they were saved or may be lost.
    bool savedOrLetGo();
    void createRow(const ParamLayout& layout, QWidget* group);
    void arrangeTabOrder(const std::vector<std::string_view>& order);
    QFileDialog* createFileDialog(QFileDialog::AcceptMode mode, const char* name);
    void connectToEditor();
    // Draws what the editor says changed.
    void draw(const PresetEditor::Change& change);
    void drawValue(const PresetParam& param);

    EditorScale scale;
    PresetEditor editor;
    // Set while the window draws the editor: what the controls then signal is not the user's.
    bool drawing = false;
    std::array<Row, ParamCount> rows;
    // Every control the layout names, by its name.
    QHash<QString, QWidget*> controls;
};

} // namespace presetedit
