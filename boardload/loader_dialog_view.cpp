// What the session shows, drawn into the window's controls.

#include "boardload/loader_dialog.h"

namespace boardload {

void LoaderDialog::showStatus(const std::string& text) {
    host().setControlText(IdStatusBox, text);
}

void LoaderDialog::showBoard(const std::string& description) {
    host().setControlText(IdBoardInfo, description);
}

void LoaderDialog::showFileName(const std::string& line) {
    host().setControlText(IdFileNameLine, line);
}

void LoaderDialog::showDestination(const std::string& text) {
    host().setControlText(IdDestinationField, text);
}

void LoaderDialog::showMemoryType(std::uint16_t index) {
    host().comboSelect(IdMemoryTypeCombo, index);
}

void LoaderDialog::offerMemoryChoice(bool open) {
    host().enableControl(IdMemoryTypeCombo, open);
}

void LoaderDialog::showProgress(bool shown) {
    host().showControl(IdProgressBar, shown);
}

void LoaderDialog::setProgressRange(int low, int high) {
    host().progressSetRange(IdProgressBar, low, high);
}

void LoaderDialog::setProgressPosition(int position) {
    host().progressSetPosition(IdProgressBar, position);
}

void LoaderDialog::setProgressStep(int step) {
    host().progressSetStep(IdProgressBar, step);
}

void LoaderDialog::stepProgress() {
    host().progressStepIt(IdProgressBar);
}

void LoaderDialog::phaseChanged(UpdatePhase phase) {
    host().phaseChanged(phase);
}

void LoaderDialog::transferRunning(bool running) {
    DialogHost& window = host();
    if (running) {
        for (int id : {IdDestinationLabel, IdDestinationField, IdUpdateButton, IdOk}) {
            window.enableControl(id, false);
        }
        window.showControl(IdBrowseButton, false);
        window.showControl(IdFileNameLine, false);
        memoryTypeWasEnabled = window.isControlEnabled(IdMemoryTypeCombo);
        window.enableControl(IdMemoryTypeCombo, false);
        SetInterfaceControlsEnabled(false);
        window.focusDialog();
        return;
    }
    SetInterfaceControlsEnabled(true);
    if (memoryTypeWasEnabled) {
        window.enableControl(IdMemoryTypeCombo, true);
    }
    window.showControl(IdFileNameLine, true);
    window.showControl(IdBrowseButton, true);
    for (int id : {IdDestinationLabel, IdDestinationField, IdUpdateButton, IdOk}) {
        window.enableControl(id, true);
    }
}

bool LoaderDialog::abortRequested() {
    return host().takeOneMessage() == PendingMessage::EscapeKey;
}

void LoaderDialog::relistDevicesAndDetect(bool keepChoice) {
    keepDeviceChoice = keepChoice;
    RebuildDeviceLists();
    keepDeviceChoice = false;
}

MessageResult LoaderDialog::ask(const Question& question) {
    return host().ask(question);
}

void LoaderDialog::showLinkFailure(const std::string& text) {
    host().showLinkFailure(text);
}

} // namespace boardload
