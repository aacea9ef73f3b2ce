#include "boardload/flash_switch_box.h"

#include "boardload/resources.h"

namespace boardload {

bool FlashSwitchBox::askSwitchToFlash() {
    return answerer.ask({text(Text::SwitchToFlashQuestion), "", MessageButtons::YesNo,
                         MessageIcon::None}) == MessageResult::Yes;
}

} // namespace boardload
