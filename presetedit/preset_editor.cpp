#include "presetedit/preset_editor.h"

#include "presetedit/editor_layout.h"

#include <cstring>

namespace presetedit {

PresetEditor::PresetEditor() : name(editorLayout().fileNameBox.text) {}

void PresetEditor::changed(Part part, const PresetParam* param) {
    if (onChange) {
        onChange(Change{part, param});
    }
}

void PresetEditor::setValue(const PresetParam& param, int newValue) {
    state.setValue(param, newValue);
    if (param.kind == ParamKind::Knob) {
        knobMoved[param.index] = true;
    }
    changed(Part::Value, &param);
}

void PresetEditor::setIncluded(const PresetParam& param, bool included) {
    state.setIncluded(param, included);
    changed(Part::Included, &param);
}

std::string PresetEditor::readout(const PresetParam& knob, std::string_view decimalPoint) const {
    if (!knobMoved[knob.index]) {
        const auto& first = editorLayout().param(knob).readout;
        return first ? std::string(first->text) : std::string();
    }
    return positionReadout(knob, decimalPoint);
}

std::string PresetEditor::positionReadout(const PresetParam& knob,
                                          std::string_view decimalPoint) const {
    // The number is written with a point; users read their own decimal separator.
    std::string text = knobReadout(knob, state.value(knob));
    if (const std::size_t point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalPoint);
    }
    return text;
}

void PresetEditor::setFileName(std::string newName) {
    name = std::move(newName);
    changed(Part::FileName, nullptr);
}

PresetFileResult PresetEditor::loaded(const PresetFileResult& read, const std::string& shownName) {
    // A file that gave nothing is not the editor's file: a Save must not go over it unasked.
    if (read.tookRecords()) {
        setFileName(shownName);
    }
    return read;
}

PresetFileResult PresetEditor::loadFile(const std::string& path, const std::string& shownName) {
    return loaded(readPresetFile(path, *this), shownName);
}

PresetFileResult PresetEditor::loadBytes(std::span<const std::uint8_t> bytes,
                                         const std::string& shownName) {
    return loaded(readPresetBytes(bytes, *this), shownName);
}

PresetFileResult PresetEditor::saveFile(const std::string& path) {
    setFileName(path);
    return writePresetFile(path, *this);
}

std::string PresetEditor::saveFailedText(const std::string& path, const PresetFileResult& result) {
    const std::string reason = result.errorNumber != 0 ? std::strerror(result.errorNumber)
                                                       : "the file could not be written";
    return "The preset was not saved to " + path + ": " + reason + ".";
}

std::string PresetEditor::downloadName() const {
    std::string_view shown = name;
    if (const std::size_t slash = shown.find_last_of("/\\"); slash != std::string_view::npos) {
        shown.remove_prefix(slash + 1);
    }
    std::string result(shown.empty() ? "preset" : shown);
    if (result.find('.') == std::string::npos) {
        result += editorLayout().defaultExtension;
    }
    return result;
}

} // namespace presetedit
