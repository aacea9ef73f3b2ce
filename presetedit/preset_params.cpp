/*
 * Holds the table of preset parameters and the rules that turn their values into record words,
 * item texts and knob read-outs. Lookups by file number or by name search that one table and hand
 * out pointers into it, which stay valid while the program runs. encodeValue() and decodeValue()
 * are the two directions of the file format; decoding also brings out-of-range words back to
 * values the controls can hold.
 */
#include "presetedit/preset_params.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace presetedit {
namespace {

// In this and the following lists an item's position is the value stored in the preset file, so
// reordering or inserting items changes what existing files mean.
constexpr std::string_view onOffReverb[] = {"Reverb Off", "Reverb On"};
constexpr std::string_view reverbTypes[] = {"Room 1", "Room 2", "Room 3", "Hall 1",
                                            "Hall 2", "Plate",  "Delay",  "Pan-Delay"};
// The reverb and chorus low-pass filters share their items but keep separate numbers.
constexpr std::string_view lowPassFilters[] = {"0=No Filter", "1", "2", "3", "4", "5", "6", "7"};
constexpr std::string_view reverbSizes[] = {"0 = Smallest", "1 = Small", "2 = Medium", "3 = Large",
                                            "4 = Largest (default)"};
constexpr std::string_view onOffChorus[] = {"Chorus Off", "Chorus On"};
constexpr std::string_view chorusTypes[] = {"Chorus 1",  "Chorus 2", "Chorus 3",    "Chorus 4",
                                            "FB-Chorus", "Flanger",  "Short Delay", "FB-Delay"};
constexpr std::string_view stereoSwaps[] = {"No Stereo Swap (L=L, R=R)", "Stereo Swap (L=R, R=L)"};
constexpr std::string_view onOffEqualizer[] = {"Equalizer Off", "Equalizer On"};
constexpr std::string_view inputRoutes[] = {"Ignore MIDI Input", "to Synthesizer", "to USB Host",
                                            "to both"};

using K = ParamKind;
using G = ParamGroup;

constexpr PresetParam choice(std::size_t index, std::uint8_t number, std::string_view name,
                             std::string_view caption, std::span<const std::string_view> items,
                             int defaultValue, ParamGroup group) {
    // The last field is offsetEncoding, which only knob() lets an entry choose.
    return {index, number, name, caption, K::Choice, defaultValue, group, items, false};
}

constexpr PresetParam number(std::size_t index, std::uint8_t number, std::string_view name,
                             std::string_view caption, int defaultValue, ParamGroup group) {
    return {index, number, name, caption, K::Number, defaultValue, group, {}, false};
}

constexpr PresetParam knob(std::size_t index, std::uint8_t number, std::string_view name,
                           std::string_view caption, int defaultValue, bool offsetEncoding) {
    return {index, number, name, caption, K::Knob, defaultValue, G::Global, {}, offsetEncoding};
}

// The first number is the entry's own position, which PresetEditor uses to index knobMoved; the
// second is the number in the file's record. Entries are written to the file in this order.
// Captions repeat ("Low Pass Filter" occurs twice), so code must tell parameters apart by name or
// number.
constexpr std::array<PresetParam, ParamCount> table = {
    choice(0, 1, "ReverbOnOff", "Reverb On/Off", onOffReverb, 1, G::Reverb),
    choice(1, 2, "ReverbType", "Reverb Type", reverbTypes, 4, G::Reverb),
    choice(2, 3, "ReverbLPFilter", "Low Pass Filter", lowPassFilters, 0, G::Reverb),
    number(3, 5, "ReverbLevel", "Reverb Level", 64, G::Reverb),
    choice(4, 6, "ReverbSize", "Reverb Size", reverbSizes, 4, G::Reverb),
    number(5, 7, "ReverbTime", "Reverb Time", 64, G::Reverb),
    number(6, 9, "ReverbEchoFeedback", "Echo Feedback", 35, G::Reverb),
    number(7, 10, "ReverbMix", "Reverb Mix", 127, G::Global),
    choice(8, 16, "ChorusOnOff", "Chorus On/Off", onOffChorus, 1, G::Chorus),
    choice(9, 17, "ChorusType", "Chorus Type", chorusTypes, 2, G::Chorus),
    choice(10, 18, "ChorusLPFilter", "Low Pass Filter", lowPassFilters, 0, G::Chorus),
    number(11, 19, "ChorusLevel", "Chorus Level", 64, G::Chorus),
    number(12, 20, "ChorusFeedback", "Chorus Feedback", 9, G::Chorus),
    number(13, 21, "ChorusDelayTime", "Delay Time (ms)", 64, G::Chorus),
    number(14, 22, "ChorusRate", "Rate", 3, G::Chorus),
    number(15, 23, "ChorusDepth", "Depth", 19, G::Chorus),
    number(16, 24, "ChorusReverbSend", "Reverb Send", 0, G::Chorus),
    number(17, 25, "ChorusMix", "Chorus Mix", 127, G::Global),
    knob(18, 32, "GeneralOutputLevel", "General Output Amp", 63, true),
    choice(19, 33, "GeneralSwapStereo", "Swap Stereo", stereoSwaps, 0, G::Global),
    choice(20, 48, "EqualizerOnOff", "Equalizer On/Off", onOffEqualizer, 1, G::Global),
    knob(21, 49, "EqLowGain", "Low Gain", 96, false),
    knob(22, 50, "EqHighGain", "High Gain", 96, false),
    knob(23, 51, "EqLowFreq", "Low Freq", 127, false),
    knob(24, 52, "EqHighFreq", "High Freq", 127, false),
    choice(25, 80, "MIDIInputRoute", "MIDI Input Route", inputRoutes, 2, G::Routing),
};

// An offset-encoded knob at 63 is stored as 0x4000 + 128 * 63 = 0x5F80, and decoding gives (0x5F80
// - 0x4000) / 128 = 63 again.
constexpr std::uint16_t offsetBase = 0x4000;
constexpr int offsetStep = 128;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Passing both ends makes texts of different length unequal. Only A to Z are folded, so the
    // result does not depend on the locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// Hundredths as the class library's general number format writes them: no trailing zeros, no
// decimal point for whole numbers, a minus sign for negative numbers only.
std::string hundredthsText(int hundredths) {
    // The sign is written apart from the digits, as -9 / 100 is 0 and would lose it: -9 gives
    // "-0.09". 605 gives "6.05", 650 gives "6.5" and 600 gives "6".
    std::string text = hundredths < 0 ? "-" : "";
    const int magnitude = std::abs(hundredths);
    text += std::to_string(magnitude / 100);
    const int fraction = magnitude % 100;
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) {
            text += static_cast<char>('0' + fraction % 10);
        }
    }
    return text;
}

} // namespace

const std::array<PresetParam, ParamCount>& presetParams() {
    return table;
}

NumberLookup lookupNumber(std::uint8_t number) {
    for (const PresetParam& param : table) {
        if (param.number == number) {
            return {NumberMeaning::Parameter, &param};
        }
    }
    // Numbers the reader steps over without ending the load. 185 is the header record's, which is
    // why the reader needs no special case for the header.
    if (number == 4 || number == 64 || number == 65 || number == 185) {
        return {NumberMeaning::KnownWithoutControl, nullptr};
    }
    return {NumberMeaning::Foreign, nullptr};
}

const PresetParam* findParam(std::string_view name) {
    for (const PresetParam& param : table) {
        if (equalIgnoringCase(param.name, name)) {
            return &param;
        }
    }
    return nullptr;
}

int minValue(const PresetParam& param) {
    // -1 stands for a choice with no item selected.
    return param.kind == ParamKind::Choice ? -1 : ControlMin;
}

int maxValue(const PresetParam& param) {
    return param.kind == ParamKind::Choice ? static_cast<int>(param.items.size()) - 1 : ControlMax;
}

// Reads a whole number and forces it into the range. Text that is empty, starts with a space or a
// plus sign, or has anything after the digits, such as "12x", gives the minimum.
int numberTextValue(std::string_view text, int minimum, int maximum) {
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Too many digits still name a side of the range.
    if (error == std::errc::result_out_of_range) {
        // front() is valid here, as an out-of-range result needs at least one digit.
        return text.front() == '-' ? minimum : maximum;
    }
    if (error != std::errc{} || end != text.data() + text.size()) {
        return minimum;
    }
    // Clamped as long long before the cast, so that 3000000000 becomes the maximum and does not
    // wrap in an int.
    return static_cast<int>(std::clamp<long long>(number, minimum, maximum));
}

// The value is not checked against the parameter's range; callers pass one that the control can
// hold.
std::uint16_t encodeValue(const PresetParam& param, int value) {
    // Computed in 16 bits: a choice without an item (-1) becomes 0xFFFF.
    if (param.offsetEncoding) {
        return static_cast<std::uint16_t>(offsetBase + offsetStep * value);
    }
    return static_cast<std::uint16_t>(value);
}

int decodeValue(const PresetParam& param, std::uint16_t recordValue) {
    const int value = recordValue;
    switch (param.kind) {
    case ParamKind::Choice:
        // Any word past the last item means no item, so the 0xFFFF written for -1 reads back as
        // -1.
        return value < static_cast<int>(param.items.size()) ? value : -1;
    case ParamKind::Number:
        // Needs no lower bound, as a record word is unsigned.
        return std::min(value, ControlMax);
    case ParamKind::Knob: {
        // Division truncates toward zero, so 0x3F81..0x407F all land on 0.
        const int position = param.offsetEncoding ? (value - offsetBase) / offsetStep : value;
        // The offset form can fall outside on both sides: word 0 gives -128 and 0xFFFF gives 383
        // before the clamp.
        return std::clamp(position, ControlMin, ControlMax);
    }
    }
    return value;
}

std::optional<std::string_view> itemText(const PresetParam& param, int value) {
    // The negative test must precede the cast to size_t below, which would turn -1 into a huge
    // index.
    if (param.kind != ParamKind::Choice || value < 0 ||
        value >= static_cast<int>(param.items.size())) {
        return std::nullopt;
    }
    return param.items[static_cast<std::size_t>(value)];
}

// Compares the item's whole text, so "0=no filter" is found but "0" is not. Numbers and knobs have
// no items and give nullopt.
std::optional<int> findItem(const PresetParam& param, std::string_view text) {
    for (std::size_t i = 0; i < param.items.size(); ++i) {
        if (equalIgnoringCase(param.items[i], text)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Chooses the formula by parameter name, so renaming a knob in the table empties its read-out. In
// each formula the multiplication comes before the division, which drops the remainder toward
// zero.
std::string knobReadout(const PresetParam& param, int position) {
    // Each shown number is a whole count of hundredths, so integer arithmetic gives it exactly.
    if (param.name == "GeneralOutputLevel") {
        // 64 is 0 dB: position 0 gives -600, "-6 dB"; 63 gives -75 / 8 = -9, "-0.09 dB"; 127 gives
        // 590, "5.9 dB".
        return hundredthsText((position - 64) * 75 / 8) + " dB";
    }
    if (param.name == "EqLowGain" || param.name == "EqHighGain") {
        // Twice the step of the output level: the default 96 gives 32 * 75 / 4 = 600, "6 dB", and
        // 0 gives "-12 dB".
        return hundredthsText((position - 64) * 75 / 4) + " dB";
    }
    if (param.name == "EqLowFreq") {
        // Runs from "1 Hz" at 0 to 79475 hundredths, "794.75 Hz", at 127.
        return hundredthsText(100 + position * 625) + " Hz";
    }
    if (param.name == "EqHighFreq") {
        // Runs from "1 kHz" at 0 to "5.8 kHz" at 127; 64 gives 100 + 241, "3.41 kHz".
        return hundredthsText(100 + 480 * position / 127) + " kHz";
    }
    return {};
}

} // namespace presetedit
