/*
 * Lets the user pick a target file and shows a start address and length, in a modal dialog opened
 * from the loader's window. Clicks arrive through OnCommand, and the chosen path stays in
 * targetPath, which the start button tests for being empty.
 */
#include "boardload/read_back_dialog.h"

#include "boardload/fileanalysis.h"
#include "boardload/loader_dialog.h"
#include "boardload/text_format.h"

namespace boardload {

namespace {

constexpr const char* TargetFileFilter = "Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||";

} // namespace

bool ReadBackDialog::OnInitDialog() {
    targetPath.clear();
    readAddress = 0x10000;
    // Counted in 16-bit words: 0x40000 words are 0x80000 bytes, and the field shows 0x40000.
    readLength = 0x40000;
    host().setControlText(IdReadAddressField, format("0x%x", readAddress));
    host().setControlText(IdReadLengthField, format("0x%x", readLength));
    return true;
}

void ReadBackDialog::OnCommand(int controlId, Notification notification) {
    if (notification != Notification::Clicked) {
        return;
    }
    if (controlId == IdChooseTargetButton || controlId == IdTargetFileText) {
        ChooseTargetFile();
    } else if (controlId == IdStartReadBackButton) {
        StartReadBack();
    }
}

void ReadBackDialog::ChooseTargetFile() {
    FileDialogRequest request;
    request.save = true;
    request.filter = TargetFileFilter;
    request.promptOverwrite = true;
    request.pathMustExist = true;
    request.resizable = true;
    const auto chosen = host().fileDialog(request);
    // Cancel leaves an earlier path and its label as they were.
    if (!chosen) {
        return;
    }
    targetPath = *chosen;
    // Only the label is shortened; targetPath keeps the full path.
    host().setControlText(IdTargetFileText, targetPath.empty() ? text(Text::NoFileSelected)
                                                               : shortenedPath(targetPath));
}

void ReadBackDialog::StartReadBack() {
    if (targetPath.empty()) {
        host().messageBox(text(Text::ChooseFileFirst), text(Text::NoFileChosenCaption),
                          MessageButtons::Ok, MessageIcon::Warning);
    }
}

void LoaderDialog::OpenReadBack() {
    // The dialog can live on the stack because runModal returns only after it has ended.
    ReadBackDialog readBack;
    host().runModal(readBack);
}

} // namespace boardload
