#include "cli/preset_write.h"

#include "cli/option_checks.h"
#include "cli/preset_load.h"

#include <cstdio>
#include <optional>

namespace tonquill {

using presetedit::ParamKind;
using presetedit::PresetParam;
using presetedit::PresetState;

namespace {

// param points at the editor's own description of the parameter and is not owned; parseSetting
// returns no Setting whose value is outside that parameter's range.
struct Setting {
    const PresetParam* param;
    int value;
};

// NAME=VALUE; a choice also takes its item's text. Says what is wrong on standard error.
std::optional<Setting> parseSetting(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        std::fprintf(stderr, "tonquill: \"%s\": expected NAME=VALUE\n", text.c_str());
        return std::nullopt;
    }
    const std::string name = text.substr(0, equals);
    const std::string_view valueText = std::string_view(text).substr(equals + 1);
    const PresetParam* param = presetedit::findParam(name);
    if (param == nullptr) {
        std::fprintf(stderr, "tonquill: unknown parameter \"%s\"\n", name.c_str());
        return std::nullopt;
    }
    const int low = presetedit::minValue(*param);
    const int high = presetedit::maxValue(*param);
    long long number = 0;
    NumberReading reading = readInteger(valueText, low, high, number);
    if (reading == NumberReading::NotANumber && param->kind == ParamKind::Choice) {
        if (const std::optional<int> item = presetedit::findItem(*param, valueText)) {
            number = *item;
            reading = NumberReading::InRange;
        }
    }
    switch (reading) {
    case NumberReading::InRange:
        break;
    case NumberReading::NotANumber:
        std::fprintf(stderr, "tonquill: %.*s: \"%.*s\" is not a %s\n",
                     static_cast<int>(param->name.size()), param->name.data(),
                     static_cast<int>(valueText.size()), valueText.data(),
                     param->kind == ParamKind::Choice ? "number or item of the list" : "number");
        return std::nullopt;
    case NumberReading::OutOfRange:
        std::fprintf(stderr, "tonquill: %.*s: value %.*s out of range %d..%d\n",
                     static_cast<int>(param->name.size()), param->name.data(),
                     static_cast<int>(valueText.size()), valueText.data(), low, high);
        return std::nullopt;
    }
    return Setting{param, static_cast<int>(number)};
}

// Parameter names for --include and --exclude; "all" stands for every parameter.
std::optional<std::vector<const PresetParam*>> resolveNames(const std::vector<std::string>& names,
                                                            const char* option) {
    std::vector<const PresetParam*> params;
    for (const std::string& name : names) {
        if (name == "all") {
            // A parameter may end up in the list twice, as with "all,NAME"; that does no harm,
            // since run just sets the same flag again.
            for (const PresetParam& param : presetedit::presetParams()) {
                params.push_back(&param);
            }
            continue;
        }
        const PresetParam* param = presetedit::findParam(name);
        if (param == nullptr) {
            std::fprintf(stderr, "tonquill: %s: unknown parameter \"%s\"\n", option, name.c_str());
            return std::nullopt;
        }
        params.push_back(param);
    }
    return params;
}

} // namespace

PresetWriteCommand::PresetWriteCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "write", "Start from the preset editor's defaults with every include flag clear (or "
                   "from --from FILE), set the given values, then the include flags, and save OUT "
                   "as the editor's Save does. Nothing is written when anything is wrong.")) {
    command->add_option("OUT", outPath, "Preset file to write (an existing one is replaced)")
        ->required();
    command->add_option("NAME=VALUE", settings,
                        "Set a control: a choice index (or the item's text), a spin value 0..127 "
                        "or a knob position 0..127; names as `preset show` lists them, in any "
                        "letter case");
    command
        ->add_option("--from", fromPath, "Read this preset file first, as the editor's Load does")
        ->type_name("FILE")
        ->check(NonEmpty);
    command
        ->add_option("--include", includeNames,
                     "Parameters to include, separated by commas; \"all\" for every one")
        ->type_name("N1,N2")
        ->delimiter(',')
        ->allow_extra_args(false);
    command
        ->add_option("--exclude", excludeNames,
                     "Parameters to exclude, separated by commas; applied after --include")
        ->type_name("N1,N2")
        ->delimiter(',')
        ->allow_extra_args(false);
}

int PresetWriteCommand::run() {
    // Everything is checked before anything is read or written.
    std::vector<Setting> parsed;
    for (const std::string& text : settings) {
        const std::optional<Setting> setting = parseSetting(text);
        if (!setting) {
            return ExitUsage;
        }
        parsed.push_back(*setting);
    }
    // Both lists are resolved before either is tested, so one run can report a bad name in each.
    const auto included = resolveNames(includeNames, "--include");
    const auto excluded = resolveNames(excludeNames, "--exclude");
    if (!included || !excluded) {
        return ExitUsage;
    }

    PresetState state;
    if (!fromPath.empty()) {
        if (const int code = loadPreset(fromPath, state); code != ExitOk) {
            return code;
        }
    }
    // Applied in the order given, so the last of several settings for one name wins.
    for (const Setting& setting : parsed) {
        state.setValue(*setting.param, setting.value);
    }
    for (const PresetParam* param : *included) {
        state.setIncluded(*param, true);
    }
    // Comes after the includes, so `--include all --exclude NAME` leaves all but NAME included.
    for (const PresetParam* param : *excluded) {
        state.setIncluded(*param, false);
    }

    const presetedit::PresetFileResult result = presetedit::writePresetFile(outPath, state);
    if (!result.ok()) {
        reportFileError(outPath,
                        result.status == presetedit::PresetFileStatus::OpenFailed ? "cannot open"
                                                                                  : "cannot write",
                        result.errorNumber);
        return ExitFileError;
    }
    return ExitOk;
}

} // namespace tonquill
