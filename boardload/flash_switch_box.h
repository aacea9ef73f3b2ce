#pragma once
// The identification's one question, asked in a Yes/No box over the window that identifies (or
// by the face of the session that identifies).

#include "boardload/dialog.h"
#include "boardload/protocol.h"

namespace boardload {

class FlashSwitchBox final : public FlashSwitchQuestion {
public:
    explicit FlashSwitchBox(QuestionAsker& asker) : answerer(asker) {}
    bool askSwitchToFlash() override;

private:
    QuestionAsker& answerer;
};

} // namespace boardload
