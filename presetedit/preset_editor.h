#pragma once
// The preset editor as every face shows it: each parameter's value and include flag, the knobs'
// read-outs, the file name box, and Load and Save with what they say. A face draws it and hands
// it the user's input; onChange tells the face what to draw anew.

#include "presetedit/preset_file.h"
#include "presetedit/preset_state.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace presetedit {

class PresetEditor final : public PresetControls {
public:
    // What changed: a parameter's value (and a knob's read-out with it), its include flag, or
    // the file name.
    enum class Part { Value, Included, FileName };
    struct Change {
        Part part;
        const PresetParam* param; // null for the file name
    };

    // The editor right after start-up: every default, nothing included, no file name, the
    // read-outs' first texts.
    PresetEditor();

    int value(const PresetParam& param) const override { return state.value(param); }
    // Also a knob set to the position it had: its read-out then shows that position.
    void setValue(const PresetParam& param, int newValue) override;
    bool isIncluded(const PresetParam& param) const override { return state.isIncluded(param); }
    void setIncluded(const PresetParam& param, bool included) override;

    // A knob's read-out, written with the given decimal point: the layout's first text until the
    // knob's position is first set, then what the position stands for.
    std::string readout(const PresetParam& knob, std::string_view decimalPoint) const;
    // What the knob's position stands for, also before the knob was first set: for a face that
    // shows the true value from the start.
    std::string positionReadout(const PresetParam& knob, std::string_view decimalPoint) const;

    const std::string& fileName() const { return name; }
    // The name box as the user typed it; a Save or a Load that took records also sets it.
    void setFileName(std::string newName);

    // Load: reads the file at path (or the bytes a face read from it) into the editor; the file
    // name then shows `shownName`. A load that took no record changes nothing; the result's
    // readFailed() tells when the editor is to say "Read Failed." (ReadFailedText).
    PresetFileResult loadFile(const std::string& path, const std::string& shownName);
    PresetFileResult loadBytes(std::span<const std::uint8_t> bytes, const std::string& shownName);

    // Save: the file name shows path, and the file gets the preset's 116 bytes, or stays as it
    // was when the save fails.
    PresetFileResult saveFile(const std::string& path);
    // What a failed save says, to be shown in a box.
    static std::string saveFailedText(const std::string& path, const PresetFileResult& result);
    PresetFileBytes fileBytes() const { return presetFileBytes(*this); }
    // The name a download of the preset takes from the file name: its last part, with the
    // default extension when it has none; "preset" and the extension when nothing is left.
    std::string downloadName() const;

    std::function<void(const Change&)> onChange;

private:
    void changed(Part part, const PresetParam* param);
    PresetFileResult loaded(const PresetFileResult& read, const std::string& shownName);

    PresetState state;
    // Whether a knob's position was set since start-up: until then its read-out keeps the
    // layout's first text.
    std::array<bool, ParamCount> knobMoved{};
    std::string name;
};

} // namespace presetedit
