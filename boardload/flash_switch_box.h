#pragma once
// The identification's one question, asked in a Yes/No box over the window that identifies.

#include "boardload/dialog.h"
#include "boardload/protocol.h"

namespace boardload {

class FlashSwitchBox final : public FlashSwitchQuestion {
public:
    explicit FlashSwitchBox(DialogHost& boxHost) : host(boxHost) {}
    bool askSwitchToFlash() override;

private:
    DialogHost& host;
};

} // namespace boardload
