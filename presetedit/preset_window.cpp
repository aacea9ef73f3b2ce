#include "Unit1.h"

#include <QFile>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <cstring>
#include <string_view>
#include <vector>

namespace presetedit {

namespace {

// The description keeps its pattern in view; the pattern Qt matches comes last and is hidden, and
// it spells out both cases so that a preset is found whatever case its name is in, also in dialogs
// that match case-sensitively.
const QString PresetFilter = QStringLiteral("Q4/Q6S Preset File (*.TQP) (*.[Tt][Qq][Pp])");
const QString AnyFileFilter = QStringLiteral("Any file (*)");
// The dialogs append this to a name typed without a suffix, so "hall" becomes "hall.TQP".
const QString DefaultExtension = QStringLiteral("TQP");
const QString MakerLine = QStringLiteral("Made by the Tonquill tools team, free to share");

// A string_view need not end in a zero byte, so the length goes along with the pointer.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The name has to be one the parameter table knows: findParam gives nullptr for others, and the
// result is dereferenced without a test. The names come from the placement tables, the literals in
// this file and the knobs' object names.
const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

// A parameter's row in its group box: the include box at left 16, the value control at 144.
struct RowPlace {
    std::string_view name;
    // Pixels from the top edge of the group box, shared by the include box and the value control.
    int top;
};

// The order of entries matters as well: arrangeTabOrder walks these arrays, so moving an entry
// changes the tab order, while top alone decides where the row appears. The group box is decided
// by the array an entry is in, because createRows does not read PresetParam::group.
constexpr RowPlace GlobalRows[] = {
    {"GeneralSwapStereo", 136}, {"ReverbMix", 176}, {"ChorusMix", 200}, {"EqualizerOnOff", 240}};
constexpr RowPlace ReverbRows[] = {
    {"ReverbOnOff", 24},  {"ReverbType", 48},  {"ReverbSize", 72},         {"ReverbLPFilter", 96},
    {"ReverbLevel", 120}, {"ReverbTime", 144}, {"ReverbEchoFeedback", 168}};
constexpr RowPlace ChorusRows[] = {
    {"ChorusOnOff", 24}, {"ChorusType", 48},      {"ChorusLPFilter", 72},
    {"ChorusLevel", 96}, {"ChorusFeedback", 120}, {"ChorusDelayTime", 144},
    {"ChorusRate", 168}, {"ChorusDepth", 192},    {"ChorusReverbSend", 216}};
constexpr RowPlace RoutingRows[] = {{"MIDIInputRoute", 24}};

// A knob of the global group with its read-out and its include box.
struct KnobPlace {
    std::string_view name;
    TKnob* TForm1::*knob;
    QLabel* TForm1::*label;
    QRect knobBox;
    QPoint labelAt;
    const char* firstReadout; // until the knob first changes
    QRect checkBox;
    const char* hint;
};

const KnobPlace KnobArea[] = {
    {"GeneralOutputLevel", &TForm1::GeneralOutputLevel, &TForm1::GeneralOutputLevelLabel,
     QRect(32, 32, 65, 65), QPoint(104, 80), "0 dB", QRect(16, 104, 121, 17),
     "Range: -6dB to +6dB"},
    {"EqLowFreq", &TForm1::EqLowFreq, &TForm1::EqLowFreqLabel, QRect(16, 272, 49, 49),
     QPoint(72, 304), "800 Hz", QRect(16, 328, 89, 17), "Range: 1Hz to 800Hz"},
    {"EqLowGain", &TForm1::EqLowGain, &TForm1::EqLowGainLabel, QRect(144, 272, 49, 49),
     QPoint(200, 304), "6 dB", QRect(144, 328, 97, 17), "Range: -12dB to +12dB"},
    {"EqHighFreq", &TForm1::EqHighFreq, &TForm1::EqHighFreqLabel, QRect(16, 360, 49, 49),
     QPoint(72, 392), "5.80 kHz", QRect(16, 416, 105, 17), "Range: 1kHz to 5.8kHz"},
    {"EqHighGain", &TForm1::EqHighGain, &TForm1::EqHighGainLabel, QRect(144, 360, 49, 49),
     QPoint(200, 392), "6 dB", QRect(144, 416, 97, 17), "Range: -12dB to +12dB"},
};

// Labels grow with their text from their top left corner.
QLabel* label(const QString& text, QWidget* parent, const char* name, QPoint at) {
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(name);
    shown->move(at);
    shown->adjustSize();
    return shown;
}

QGroupBox* groupBox(const char* caption, QWidget* parent, const char* name, QRect place) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setGeometry(place);
    return group;
}

QPushButton* button(const char* caption, QWidget* parent, const char* name, QRect place) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(name);
    pushButton->setGeometry(place);
    return pushButton;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle("Quendal Q4/Q6S Preset Editor");
    resize(685, 666);
    // 8 points at 96 dots per inch. The layout was made for a narrow sans serif; where that is
    // missing, the narrowest of the usual ones keeps captions within their controls.
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial",
                      "DejaVu Sans Condensed"});
    font.setPixelSize(11);
    setFont(font);
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);

    Label2 = label("Q4/Q6S Preset Editor V1.0", this, "Label2", {344, 480});
    Label3 = label(MakerLine, this, "Label3", {344, 496});
    Label1 = label("File name :", this, "Label1", {344, 520});
    PresetFileName = new QLineEdit(this);
    PresetFileName->setObjectName("PresetFileName");
    PresetFileName->setGeometry(344, 536, 297, 21);
    ButtonLoadPreset = button("Load Preset", this, "ButtonLoadPreset", {344, 560, 75, 25});
    ButtonSavePreset = button("Save Preset", this, "ButtonSavePreset", {432, 560, 75, 25});

    GroupBox3 = groupBox("Global Settings (Not affected by GS reset)", this, "GroupBox3",
                         {24, 8, 305, 457});
    GroupBox5 =
        groupBox("Reverb Acoustic Settings (GS Resettable)", this, "GroupBox5", {344, 8, 305, 201});
    GroupBox6 = groupBox("Chorus Acoustic Settings (GS Resettable)", this, "GroupBox6",
                         {344, 216, 305, 249});
    GroupBox1 = groupBox("Q6S Routing", this, "GroupBox1", {24, 472, 305, 121});

    createRows();
    createKnobArea();
    arrangeTabOrder();
    OpenDialog1 = createFileDialog(QFileDialog::AcceptOpen);
    OpenDialog1->setObjectName("OpenDialog1");
    SaveDialog1 = createFileDialog(QFileDialog::AcceptSave);
    SaveDialog1->setObjectName("SaveDialog1");

    // Wired after the knobs took their first positions: the read-outs keep their first texts
    // until a knob changes.
    connect(GeneralOutputLevel, &TKnob::changed, this, &TForm1::GeneralOutputLevelChange);
    connect(EqLowGain, &TKnob::changed, this, &TForm1::EqLowGainChange);
    connect(EqHighGain, &TKnob::changed, this, &TForm1::EqHighGainChange);
    connect(EqLowFreq, &TKnob::changed, this, &TForm1::EqLowFreqChange);
    connect(EqHighFreq, &TKnob::changed, this, &TForm1::EqHighFreqChange);
    connect(ButtonLoadPreset, &QPushButton::clicked, this, &TForm1::ButtonLoadPresetClick);
    connect(ButtonSavePreset, &QPushButton::clicked, this, &TForm1::ButtonSavePresetClick);

    FormCreate();
}

void TForm1::createRows() {
    const auto addRows = [this](QGroupBox* group, std::span<const RowPlace> places) {
        for (const RowPlace& place : places) {
            const PresetParam& p = param(place.name);
            Row& row = rows[p.index];
            row.check = new QCheckBox(qt(p.caption), group);
            row.check->setGeometry(16, place.top, 121, 17);
            if (p.kind == ParamKind::Choice) {
                row.choice = new QComboBox(group);
                row.choice->setObjectName(qt(p.name));
                for (std::string_view item : p.items) {
                    row.choice->addItem(qt(item));
                }
                row.choice->setGeometry(144, place.top, 153, 21);
            } else {
                row.number = new TCSpinEdit(group);
                row.number->setObjectName(qt(p.name));
                row.number->setRange(ControlMin, ControlMax);
                row.number->SetValue(p.defaultValue);
                row.number->setGeometry(144, place.top, 153, 22);
                row.number->setToolTip(QStringLiteral("Range: %1 to %2")
                                           .arg(row.number->MinValue())
                                           .arg(row.number->MaxValue()));
            }
        }
    };
    addRows(GroupBox3, GlobalRows);
    addRows(GroupBox5, ReverbRows);
    addRows(GroupBox6, ChorusRows);
    addRows(GroupBox1, RoutingRows);
}

void TForm1::createKnobArea() {
    for (const KnobPlace& place : KnobArea) {
        const PresetParam& p = param(place.name);
        Row& row = rows[p.index];
        TKnob* knob = new TKnob(GroupBox3);
        knob->setObjectName(qt(p.name));
        knob->setGeometry(place.knobBox);
        knob->SetPosition(p.defaultValue);
        knob->setToolTip(place.hint);
        row.knob = knob;
        this->*place.knob = knob;
        this->*place.label = label(place.firstReadout, GroupBox3,
                                   (std::string(p.name) + "Label").c_str(), place.labelAt);
        row.check = new QCheckBox(qt(p.caption), GroupBox3);
        row.check->setGeometry(place.checkBox);
    }
    // The one knob the file writes with the offset encoding.
    GeneralOutputLevel->SetTag(10);

    for (const PresetParam& p : presetParams()) {
        QCheckBox* check = rows[p.index].check;
        check->setObjectName("Check" + qt(p.name));
        check->setProperty("Tag", p.number);
    }
}

void TForm1::arrangeTabOrder() {
    std::vector<QWidget*> order;
    const auto row = [this](std::string_view name, bool checkFirst) {
        const Row& r = rows[param(name).index];
        QWidget* control = r.choice != nullptr   ? static_cast<QWidget*>(r.choice)
                           : r.number != nullptr ? static_cast<QWidget*>(r.number)
                                                 : r.knob;
        return checkFirst ? std::vector<QWidget*>{r.check, control}
                          : std::vector<QWidget*>{control, r.check};
    };
    const auto append = [&order](const std::vector<QWidget*>& widgets) {
        order.insert(order.end(), widgets.begin(), widgets.end());
    };

    order.push_back(includeBox(param("GeneralOutputLevel")));
    for (const RowPlace& place : GlobalRows) {
        append(row(place.name, true));
    }
    for (std::string_view name : {"EqLowFreq", "EqLowGain", "EqHighFreq", "EqHighGain"}) {
        append(row(name, false));
    }
    order.push_back(GeneralOutputLevel);
    append({ButtonLoadPreset, ButtonSavePreset, PresetFileName});
    for (const RowPlace& place : ChorusRows) {
        append(row(place.name, true));
    }
    for (const RowPlace& place : ReverbRows) {
        append(row(place.name, true));
    }
    append(row("MIDIInputRoute", false));

    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    // The window opens with the focus on the first of them.
    order.front()->setFocus();
}

QFileDialog* TForm1::createFileDialog(QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(this);
    dialog->setAcceptMode(mode);
    // Opening accepts a name that does not exist yet; reading it then changes nothing.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters({PresetFilter, AnyFileFilter});
    dialog->setDefaultSuffix(DefaultExtension);
    return dialog;
}

void TForm1::FormCreate() {
    move(30, 30);
    for (const PresetParam& p : presetParams()) {
        if (p.kind == ParamKind::Choice) {
            rows[p.index].choice->setCurrentIndex(p.defaultValue);
        }
    }
}

int TForm1::value(const PresetParam& param) const {
    const Row& row = rows[param.index];
    switch (param.kind) {
    case ParamKind::Choice:
        return row.choice->currentIndex();
    case ParamKind::Number:
        return row.number->Value();
    case ParamKind::Knob:
        return row.knob->Position();
    }
    return 0;
}

void TForm1::setValue(const PresetParam& param, int newValue) {
    const Row& row = rows[param.index];
    switch (param.kind) {
    case ParamKind::Choice:
        row.choice->setCurrentIndex(newValue);
        break;
    case ParamKind::Number:
        row.number->SetValue(newValue);
        break;
    case ParamKind::Knob:
        row.knob->SetPosition(newValue);
        break;
    }
}

bool TForm1::isIncluded(const PresetParam& param) const {
    return rows[param.index].check->isChecked();
}

void TForm1::setIncluded(const PresetParam& param, bool included) {
    rows[param.index].check->setChecked(included);
}

void TForm1::ButtonLoadPresetClick() {
    QString name = PresetFileName->text();
    OpenDialog1->selectFile(name);
    if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty()) {
        name = OpenDialog1->selectedFiles().constFirst();
        // A file that cannot be read leaves the window as it is, silently.
        readPresetFile(QFile::encodeName(name).toStdString(), *this);
    }
    PresetFileName->setText(name);
}

void TForm1::ButtonSavePresetClick() {
    SaveDialog1->selectFile(PresetFileName->text());
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) {
        return;
    }
    PresetFileName->setText(SaveDialog1->selectedFiles().constFirst());
    const QString path = PresetFileName->text();
    const PresetFileResult result = writePresetFile(QFile::encodeName(path).toStdString(), *this);
    // A save that fails in silence would leave the user believing the preset is on disk.
    if (!result.ok()) {
        QString reason = result.errorNumber != 0
                             ? QString::fromLocal8Bit(std::strerror(result.errorNumber))
                             : QStringLiteral("the file could not be written");
        QMessageBox::warning(
            this, "Save Preset",
            QStringLiteral("The preset was not saved to %1: %2.").arg(path, reason));
    }
}

void TForm1::showReadout(const TKnob* knob, QLabel* label) {
    QString text = QString::fromStdString(
        knobReadout(param(knob->objectName().toStdString()), knob->Position()));
    // The number is written with a point; users read their own decimal separator.
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    label->setText(text);
    label->adjustSize();
}

void TForm1::GeneralOutputLevelChange() {
    showReadout(GeneralOutputLevel, GeneralOutputLevelLabel);
}

void TForm1::EqLowGainChange() {
    showReadout(EqLowGain, EqLowGainLabel);
}

void TForm1::EqHighGainChange() {
    showReadout(EqHighGain, EqHighGainLabel);
}

void TForm1::EqLowFreqChange() {
    showReadout(EqLowFreq, EqLowFreqLabel);
}

void TForm1::EqHighFreqChange() {
    showReadout(EqHighFreq, EqHighFreqLabel);
}

} // namespace presetedit
