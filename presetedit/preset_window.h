#pragma once
// TForm1, the preset editor's window: a control and an include check box for each of the 26
// preset parameters, five knob read-outs, a file name box, Load and Save. The controls are the
// preset; loading and saving go through the same reader and writer as the command line.

#include "presetedit/CSpinEdit.h"
#include "presetedit/Knob.h"
#include "presetedit/preset_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

namespace presetedit {

class TForm1 final : public QWidget, public PresetControls {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // PresetControls: the value a parameter's control shows and its include check box.
    int value(const PresetParam& param) const override;
    void setValue(const PresetParam& param, int newValue) override;
    bool isIncluded(const PresetParam& param) const override;
    void setIncluded(const PresetParam& param, bool included) override;

    QCheckBox* includeBox(const PresetParam& param) const { return rows[param.index].check; }

    QGroupBox* GroupBox3;
    QGroupBox* GroupBox5;
    QGroupBox* GroupBox6;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* PresetFileName;
    QPushButton* ButtonLoadPreset;
    QPushButton* ButtonSavePreset;
    TKnob* GeneralOutputLevel;
    TKnob* EqLowFreq;
    TKnob* EqLowGain;
    TKnob* EqHighFreq;
    TKnob* EqHighGain;
    QLabel* GeneralOutputLevelLabel;
    QLabel* EqLowFreqLabel;
    QLabel* EqLowGainLabel;
    QLabel* EqHighFreqLabel;
    QLabel* EqHighGainLabel;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;

public slots:
    void ButtonLoadPresetClick();
    void ButtonSavePresetClick();
    void GeneralOutputLevelChange();
    void EqLowGainChange();
    void EqHighGainChange();
    void EqLowFreqChange();
    void EqHighFreqChange();

private:
    // The controls of one parameter: its include box and the one value control of its kind.
    struct Row {
        QCheckBox* check = nullptr;
        QComboBox* choice = nullptr;
        TCSpinEdit* number = nullptr;
        TKnob* knob = nullptr;
    };

    void FormCreate();
    void createRows();
    void createKnobArea();
    void arrangeTabOrder();
    QFileDialog* createFileDialog(QFileDialog::AcceptMode mode);
    void showReadout(const TKnob* knob, QLabel* label);

    std::array<Row, ParamCount> rows;
};

} // namespace presetedit
