#pragma once
// The read-back dialog: it collects a target file, an address and a length, but transfers
// nothing. The window's command that opens it (LoaderDialog::OpenReadBack) is defined beside it.

#include "boardload/control_ids.h"
#include "boardload/dialog.h"
#include "boardload/resources.h"

#include <cstdint>
#include <string>

namespace boardload {

class ReadBackDialog : public Dialog {
public:
    ReadBackDialog() : Dialog(IdReadBackDialog) {}

    bool OnInitDialog() override;
    void OnCommand(int controlId, Notification notification) override;

    void ChooseTargetFile();
    void StartReadBack();

    std::string targetPath;
    std::uint32_t readAddress = 0x10000;
    std::uint32_t readLength = 0x40000; // in 16-bit words
};

} // namespace boardload
