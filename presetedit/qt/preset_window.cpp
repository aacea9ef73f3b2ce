#include "presetedit/qt/preset_window.h"

#include <QFile>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <cstdio>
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
const QString DefaultExtension = QStringLiteral("TQP");
const QString MakerLine = QStringLiteral("Made by the Tonquill tools team, free to share");

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

// A parameter's row in its group box: the include box at left 16, the value control at 144.
struct RowPlace {
    std::string_view name;
    int top;
};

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
    KnobWidget* PresetWindow::*knob;
    QLabel* PresetWindow::*label;
    QRect knobBox;
    QPoint labelAt;
    const char* firstReadout; // until the knob first changes
    QRect checkBox;
    const char* hint;
};

const KnobPlace KnobArea[] = {
    {"GeneralOutputLevel", &PresetWindow::GeneralOutputLevel,
     &PresetWindow::GeneralOutputLevelLabel, QRect(32, 32, 65, 65), QPoint(104, 80), "0 dB",
     QRect(16, 104, 121, 17), "Range: -6dB to +6dB"},
    {"EqLowFreq", &PresetWindow::EqLowFreq, &PresetWindow::EqLowFreqLabel, QRect(16, 272, 49, 49),
     QPoint(72, 304), "800 Hz", QRect(16, 328, 89, 17), "Range: 1Hz to 800Hz"},
    {"EqLowGain", &PresetWindow::EqLowGain, &PresetWindow::EqLowGainLabel, QRect(144, 272, 49, 49),
     QPoint(200, 304), "6 dB", QRect(144, 328, 97, 17), "Range: -12dB to +12dB"},
    {"EqHighFreq", &PresetWindow::EqHighFreq, &PresetWindow::EqHighFreqLabel,
     QRect(16, 360, 49, 49), QPoint(72, 392), "5.80 kHz", QRect(16, 416, 105, 17),
     "Range: 1kHz to 5.8kHz"},
    {"EqHighGain", &PresetWindow::EqHighGain, &PresetWindow::EqHighGainLabel,
     QRect(144, 360, 49, 49), QPoint(200, 392), "6 dB", QRect(144, 416, 97, 17),
     "Range: -12dB to +12dB"},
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

PresetWindow::PresetWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("presetWindow");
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

    versionLabel = label("Q4/Q6S Preset Editor V1.0", this, "versionLabel", {344, 480});
    creditLabel = label(MakerLine, this, "creditLabel", {344, 496});
    fileNameLabel = label("File name :", this, "fileNameLabel", {344, 520});
    PresetFileName = new QLineEdit(this);
    PresetFileName->setObjectName("PresetFileName");
    PresetFileName->setGeometry(344, 536, 297, 21);
    ButtonLoadPreset = button("Load Preset", this, "ButtonLoadPreset", {344, 560, 75, 25});
    ButtonSavePreset = button("Save Preset", this, "ButtonSavePreset", {432, 560, 75, 25});

    globalGroup = groupBox("Global Settings (Not affected by GS reset)", this, "globalGroup",
                           {24, 8, 305, 457});
    reverbGroup = groupBox("Reverb Acoustic Settings (GS Resettable)", this, "reverbGroup",
                           {344, 8, 305, 201});
    chorusGroup = groupBox("Chorus Acoustic Settings (GS Resettable)", this, "chorusGroup",
                           {344, 216, 305, 249});
    routingGroup = groupBox("Q6S Routing", this, "routingGroup", {24, 472, 305, 121});

    createRows();
    createKnobArea();
    arrangeTabOrder();
    openDialog = createFileDialog(QFileDialog::AcceptOpen);
    openDialog->setObjectName("openDialog");
    saveDialog = createFileDialog(QFileDialog::AcceptSave);
    saveDialog->setObjectName("saveDialog");

    // Wired after the knobs took their first positions: the read-outs keep their first texts
    // until a knob changes.
    connect(GeneralOutputLevel, &KnobWidget::changed, this, &PresetWindow::showGeneralOutputLevel);
    connect(EqLowGain, &KnobWidget::changed, this, &PresetWindow::showEqLowGain);
    connect(EqHighGain, &KnobWidget::changed, this, &PresetWindow::showEqHighGain);
    connect(EqLowFreq, &KnobWidget::changed, this, &PresetWindow::showEqLowFreq);
    connect(EqHighFreq, &KnobWidget::changed, this, &PresetWindow::showEqHighFreq);
    connect(ButtonLoadPreset, &QPushButton::clicked, this, &PresetWindow::loadPreset);
    connect(ButtonSavePreset, &QPushButton::clicked, this, &PresetWindow::savePreset);

    setUp();
}

void PresetWindow::createRows() {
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
                row.number = new NumberBox(group);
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
    addRows(globalGroup, GlobalRows);
    addRows(reverbGroup, ReverbRows);
    addRows(chorusGroup, ChorusRows);
    addRows(routingGroup, RoutingRows);
}

void PresetWindow::createKnobArea() {
    for (const KnobPlace& place : KnobArea) {
        const PresetParam& p = param(place.name);
        Row& row = rows[p.index];
        KnobWidget* knob = new KnobWidget(globalGroup);
        knob->setObjectName(qt(p.name));
        knob->setGeometry(place.knobBox);
        knob->SetPosition(p.defaultValue);
        knob->setToolTip(place.hint);
        row.knob = knob;
        this->*place.knob = knob;
        this->*place.label = label(place.firstReadout, globalGroup,
                                   (std::string(p.name) + "Label").c_str(), place.labelAt);
        row.check = new QCheckBox(qt(p.caption), globalGroup);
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

void PresetWindow::arrangeTabOrder() {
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

QFileDialog* PresetWindow::createFileDialog(QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(this);
    dialog->setAcceptMode(mode);
    // Opening accepts a name that does not exist yet; reading it then changes nothing.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters({PresetFilter, AnyFileFilter});
    dialog->setDefaultSuffix(DefaultExtension);
    return dialog;
}

void PresetWindow::setUp() {
    move(30, 30);
    for (const PresetParam& p : presetParams()) {
        if (p.kind == ParamKind::Choice) {
            rows[p.index].choice->setCurrentIndex(p.defaultValue);
        }
    }
}

int PresetWindow::value(const PresetParam& param) const {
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

void PresetWindow::setValue(const PresetParam& param, int newValue) {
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

bool PresetWindow::isIncluded(const PresetParam& param) const {
    return rows[param.index].check->isChecked();
}

void PresetWindow::setIncluded(const PresetParam& param, bool included) {
    rows[param.index].check->setChecked(included);
}

void PresetWindow::loadPreset() {
    openDialog->selectFile(PresetFileName->text());
    if (openDialog->exec() == QDialog::Accepted && !openDialog->selectedFiles().isEmpty()) {
        loadPresetFile(openDialog->selectedFiles().constFirst());
    }
}

PresetFileStatus PresetWindow::loadPresetFile(const QString& name) {
    // A file that cannot be opened leaves the window as it is, silently.
    const PresetFileResult result = readPresetFile(QFile::encodeName(name).toStdString(), *this);
    if (result.status == PresetFileStatus::ReadFailed) {
        std::puts(ReadFailedText);
    }
    PresetFileName->setText(name);
    return result.status;
}

void PresetWindow::openAtStart(const QString& name) {
    // The file dialog offers only files that are there; a name given at start may not be, and
    // the user who gave it is told.
    if (loadPresetFile(name) == PresetFileStatus::OpenFailed) {
        std::puts(ReadFailedText);
    }
    // Seen now, not when the window closes: a file manager's log may be all the user has.
    std::fflush(stdout);
}

void PresetWindow::savePreset() {
    saveDialog->selectFile(PresetFileName->text());
    if (saveDialog->exec() != QDialog::Accepted || saveDialog->selectedFiles().isEmpty()) {
        return;
    }
    PresetFileName->setText(saveDialog->selectedFiles().constFirst());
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

void PresetWindow::showReadout(const KnobWidget* knob, QLabel* label) {
    QString text = QString::fromStdString(
        knobReadout(param(knob->objectName().toStdString()), knob->Position()));
    // The number is written with a point; users read their own decimal separator.
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    label->setText(text);
    label->adjustSize();
}

void PresetWindow::showGeneralOutputLevel() {
    showReadout(GeneralOutputLevel, GeneralOutputLevelLabel);
}

void PresetWindow::showEqLowGain() {
    showReadout(EqLowGain, EqLowGainLabel);
}

void PresetWindow::showEqHighGain() {
    showReadout(EqHighGain, EqHighGainLabel);
}

void PresetWindow::showEqLowFreq() {
    showReadout(EqLowFreq, EqLowFreqLabel);
}

void PresetWindow::showEqHighFreq() {
    showReadout(EqHighFreq, EqHighFreqLabel);
}

} // namespace presetedit
