/*
 * Fills each parameter's slot with its default; included stays all false.
 */
#include "presetedit/preset_state.h"

namespace presetedit {

PresetState::PresetState() {
    for (const PresetParam& param : presetParams()) {
        values[param.index] = param.defaultValue;
    }
}

} // namespace presetedit
