#pragma once
// A preset held in plain memory, for the command line and the tests: what the editor window
// holds in its controls, with the same reader and writer working on it.

#include "presetedit/preset_file.h"

#include <array>

namespace presetedit {

struct PresetState final : PresetControls {
    // The editor's state right after start-up: every default, nothing included.
    PresetState();

    int value(const PresetParam& param) const override { return values[param.index]; }
    void setValue(const PresetParam& param, int newValue) override {
        values[param.index] = newValue;
    }
    bool isIncluded(const PresetParam& param) const override { return included[param.index]; }
    void setIncluded(const PresetParam& param, bool include) override {
        included[param.index] = include;
    }

    bool operator==(const PresetState& other) const {
        return values == other.values && included == other.included;
    }

    std::array<int, ParamCount> values{};
    std::array<bool, ParamCount> included{};
};

} // namespace presetedit
