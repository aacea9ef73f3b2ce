/*
 * Loads a preset file into a fresh PresetState and prints the parameters, as a table or as one
 * JSON object. Both printers walk presetParams in its order and ask the state for each value and
 * include flag; when the load fails, its code is returned before either printer runs.
 */
#include "cli/preset_show.h"

#include "cli/preset_load.h"

#include <cstdio>
#include <string>

namespace tonquill {

using presetedit::ParamKind;
using presetedit::PresetParam;
using presetedit::PresetState;

namespace {

// The chosen item's text for a choice list, the quantity for a knob, nothing for a spin value.
std::string meaning(const PresetParam& param, int value) {
    // A choice value without an item, such as -1 for none, gets the fallback text; a Number is its
    // own meaning and leaves the column empty.
    switch (param.kind) {
    case ParamKind::Choice:
        return std::string(presetedit::itemText(param, value).value_or("(no item chosen)"));
    case ParamKind::Knob:
        return presetedit::knobReadout(param, value);
    case ParamKind::Number:
        break;
    }
    return {};
}

void printTable(const PresetState& state) {
    std::printf("%-19s %-19s %5s  %-26s %s\n", "Parameter", "Include caption", "Value", "Shown as",
                "Included");
    for (const PresetParam& param : presetedit::presetParams()) {
        const int value = state.value(param);
        // name and caption are printed with an explicit length, so they need no terminating zero;
        // the width 19 still pads them.
        std::printf("%-19.*s %-19.*s %5d  %-26s %s\n", static_cast<int>(param.name.size()),
                    param.name.data(), static_cast<int>(param.caption.size()), param.caption.data(),
                    value, meaning(param, value).c_str(), state.isIncluded(param) ? "yes" : "no");
    }
}

// Parameter names are plain identifiers, so they need no escaping.
void printJson(const PresetState& state) {
    std::printf("{\n");
    const auto& params = presetedit::presetParams();
    for (const PresetParam& param : params) {
        // The comma rests on index being the parameter's place in the table: with 3 parameters,
        // index 2 gives 3 < 3 and so no comma, as JSON allows none after the last member.
        std::printf("  \"%.*s\": {\"value\": %d, \"included\": %s}%s\n",
                    static_cast<int>(param.name.size()), param.name.data(), state.value(param),
                    state.isIncluded(param) ? "true" : "false",
                    param.index + 1 < params.size() ? "," : "");
    }
    std::printf("}\n");
}

} // namespace

PresetShowCommand::PresetShowCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "show", "Read FILE as the preset editor's Load does (starting from the defaults, with "
                  "every include flag clear) and print every parameter")) {
    command->add_option("FILE", path, "Preset file to read")->required();
    command->add_flag("--json", json,
                      "Print one JSON object keyed by parameter name, each {\"value\": N, "
                      "\"included\": B}; value is the chosen index (-1: none), the spin value "
                      "or the knob position");
}

int PresetShowCommand::run() {
    PresetState state;
    if (const int code = loadPreset(path, state); code != ExitOk) {
        return code;
    }
    if (json) {
        printJson(state);
    } else {
        printTable(state);
    }
    return ExitOk;
}

} // namespace tonquill
