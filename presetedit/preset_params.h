#pragma once
// The vocabulary of a preset: the 26 parameters the editor sets, the number each carries in the
// preset file, how a control value becomes a 16-bit record value and back, and the defaults.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace presetedit {

enum class ParamKind {
    Choice, // drop-down list; value = 0-based index of the chosen item, -1 when none is chosen
    Number, // number box 0..127
    Knob,   // rotary knob, Position 0..127
};

// The group box the window shows a parameter in.
enum class ParamGroup { Global, Reverb, Chorus, Routing };

struct PresetParam {
    std::size_t index; // position in table order, which is also the record order in the file
    std::uint8_t number;
    std::string_view name;
    std::string_view caption; // of the include check box
    ParamKind kind;
    int defaultValue;
    ParamGroup group;
    std::span<const std::string_view> items; // choice lists only
    bool offsetEncoding;                     // GeneralOutputLevel alone
};

constexpr std::size_t ParamCount = 26;

// Control values of numbers and knobs; a choice ranges over its items.
constexpr int ControlMin = 0;
constexpr int ControlMax = 127;

// Every parameter in table order (ascending number).
const std::array<PresetParam, ParamCount>& presetParams();

// What a number found in a preset file stands for.
enum class NumberMeaning {
    Parameter,           // a parameter of the table
    KnownWithoutControl, // 4, 64, 65 and the header's 185: accepted, changes nothing
    Foreign,             // outside the table
};

struct NumberLookup {
    NumberMeaning meaning;
    const PresetParam* param; // set for Parameter only
};

NumberLookup lookupNumber(std::uint8_t number);

// By name as the controls are called, ignoring case; nullptr for an unknown name.
const PresetParam* findParam(std::string_view name);

// The lowest and highest value a control of this parameter can hold (-1 for a choice: none).
int minValue(const PresetParam& param);
int maxValue(const PresetParam& param);

// What a number box's text stands for: a whole number, limited to minimum..maximum. A text that
// is no number counts as the minimum, which the box then shows.
int numberTextValue(std::string_view text, int minimum, int maximum);

// Control value to record value.
std::uint16_t encodeValue(const PresetParam& param, int value);
// Record value to control value, clamped as the control clamps.
int decodeValue(const PresetParam& param, std::uint16_t recordValue);

// The text of a choice's item, or nullopt when the index names none.
std::optional<std::string_view> itemText(const PresetParam& param, int value);
// The index of the choice's item with this text, ignoring case.
std::optional<int> findItem(const PresetParam& param, std::string_view text);

// What a knob position stands for, as the window's read-out shows it ("-0.09 dB", "794.75 Hz");
// empty for parameters that are no knob.
std::string knobReadout(const PresetParam& param, int position);

} // namespace presetedit
