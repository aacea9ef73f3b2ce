/*
 * Checks the fixed table of preset parameters and the functions built on it: lookup by number and
 * by name, the conversion between a control's value and the 16-bit value in a record, and the
 * texts shown for list entries, number boxes and knobs. Much of it runs through rows of input and
 * expected result. Lookups are compared by address, so they must hand out the table's own entries
 * and not copies.
 */
#include "presetedit/preset_params.h"
#include "presetedit/preset_state.h"

#include <gtest/gtest.h>
#include <set>

namespace presetedit {
namespace {

const PresetParam& param(std::string_view name) {
    const PresetParam* found = findParam(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// The numbers must rise strictly, which also rules out a number used twice, and a parameter's
// index must be its position. A duplicate name would leave the set smaller than ParamCount. A
// parameter has items exactly when it is a choice.
TEST(PresetParams, TableIsInAscendingNumberOrderWithConsistentIndices) {
    const auto& params = presetParams();
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(params[i].index, i);
        if (i > 0) {
            EXPECT_LT(params[i - 1].number, params[i].number);
        }
        names.insert(params[i].name);
        EXPECT_EQ(params[i].kind == ParamKind::Choice, !params[i].items.empty()) << params[i].name;
        EXPECT_GE(params[i].defaultValue, 0);
        EXPECT_LE(params[i].defaultValue, maxValue(params[i])) << params[i].name;
    }
    EXPECT_EQ(names.size(), ParamCount);
}

TEST(PresetParams, FreshStateHoldsTheDefaultsWithNothingIncluded) {
    const PresetState state;
    const std::pair<std::string_view, int> defaults[] = {
        {"ReverbOnOff", 1},         {"ReverbType", 4},        {"ReverbLPFilter", 0},
        {"ReverbLevel", 64},        {"ReverbSize", 4},        {"ReverbTime", 64},
        {"ReverbEchoFeedback", 35}, {"ReverbMix", 127},       {"ChorusOnOff", 1},
        {"ChorusType", 2},          {"ChorusLPFilter", 0},    {"ChorusLevel", 64},
        {"ChorusFeedback", 9},      {"ChorusDelayTime", 64},  {"ChorusRate", 3},
        {"ChorusDepth", 19},        {"ChorusReverbSend", 0},  {"ChorusMix", 127},
        {"GeneralOutputLevel", 63}, {"GeneralSwapStereo", 0}, {"EqualizerOnOff", 1},
        {"EqLowGain", 96},          {"EqHighGain", 96},       {"EqLowFreq", 127},
        {"EqHighFreq", 127},        {"MIDIInputRoute", 2},
    };
    for (const auto& [name, value] : defaults) {
        EXPECT_EQ(state.value(param(name)), value) << name;
        EXPECT_FALSE(state.isIncluded(param(name))) << name;
    }
}

// A known number without a control leads to no parameter: its pointer is null, so the meaning has
// to be looked at first. 185 is 0xB9, the number of the header record; 255 is foreign here
// although the separator and the end record begin with 0xFF.
TEST(PresetParams, LookupByNumberHasThreeOutcomes) {
    EXPECT_EQ(lookupNumber(0x20).meaning, NumberMeaning::Parameter);
    EXPECT_EQ(lookupNumber(0x20).param, &param("GeneralOutputLevel"));
    EXPECT_EQ(lookupNumber(80).param, &param("MIDIInputRoute"));
    for (std::uint8_t known : std::initializer_list<std::uint8_t>{4, 64, 65, 185}) {
        EXPECT_EQ(lookupNumber(known).meaning, NumberMeaning::KnownWithoutControl) << int{known};
        EXPECT_EQ(lookupNumber(known).param, nullptr);
    }
    for (std::uint8_t foreign : std::initializer_list<std::uint8_t>{
             0, 8, 11, 15, 26, 31, 47, 53, 63, 66, 79, 81, 184, 186, 255}) {
        EXPECT_EQ(lookupNumber(foreign).meaning, NumberMeaning::Foreign) << int{foreign};
    }
    int parameters = 0;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int n = 0; n < 256; ++n) {
        parameters +=
            lookupNumber(static_cast<std::uint8_t>(n)).meaning == NumberMeaning::Parameter;
    }
    EXPECT_EQ(parameters, 26);
}

TEST(PresetParams, NamesAreFoundIgnoringCase) {
    EXPECT_EQ(findParam("midiinputroute"), &param("MIDIInputRoute"));
    EXPECT_EQ(findParam("Reverb"), nullptr);
    EXPECT_EQ(findParam(""), nullptr);
}

struct EncodeCase {
    std::string_view name;
    int value;
    std::uint16_t record;
};

// GeneralOutputLevel is stored as 0x4000 plus 0x80 per step: 70 gives 0x4000 + 0x2300 = 0x6300.
// The other rows hold the plain value, and a choice of -1 becomes 0xFFFF as a 16-bit number.
TEST(PresetParams, EncodesControlValuesIntoRecordValues) {
    const EncodeCase cases[] = {
        {"GeneralOutputLevel", 0, 0x4000},   {"GeneralOutputLevel", 63, 0x5F80},
        {"GeneralOutputLevel", 64, 0x6000},  {"GeneralOutputLevel", 70, 0x6300},
        {"GeneralOutputLevel", 127, 0x7F80}, {"EqLowGain", 96, 0x0060},
        {"ReverbOnOff", -1, 0xFFFF},         {"ReverbLevel", 127, 0x007F},
        {"MIDIInputRoute", 3, 0x0003},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(encodeValue(param(c.name), c.value), c.record) << c.name << " " << c.value;
    }
}

// Values out of range are treated by kind. A number or knob goes to the nearest limit, so 0x0080
// (128) gives 127, while a choice beyond its last entry becomes -1: ReverbSize accepts 4 but not
// 5. GeneralOutputLevel takes off 0x4000 and drops the remainder of the division by 0x80, so
// 0x407F is still 0 and 0x4080 is 1; below 0x4000 it stays at 0.
TEST(PresetParams, DecodesRecordValuesAsTheControlsClamp) {
    const EncodeCase cases[] = {
        {"ReverbLevel", 127, 0x0080},
        {"ReverbLevel", 127, 0xFFFF},
        {"ReverbOnOff", -1, 5},
        {"ReverbOnOff", -1, 0xFFFF},
        {"ReverbSize", 4, 4},
        {"ReverbSize", -1, 5},
        {"EqLowFreq", 127, 0x0100},
        {"EqLowFreq", 0, 0},
        {"GeneralOutputLevel", 1, 0x4080},
        {"GeneralOutputLevel", 0, 0x407F},
        {"GeneralOutputLevel", 63, 0x5F80},
        {"GeneralOutputLevel", 0, 0x3FFF},
        {"GeneralOutputLevel", 0, 0x0000},
        {"GeneralOutputLevel", 127, 0xFFFF},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(decodeValue(param(c.name), c.record), c.value) << c.name << " " << c.record;
    }
}

TEST(PresetParams, EveryValueInRangeSurvivesEncodeAndDecode) {
    for (const PresetParam& p : presetParams()) {
        for (int v = minValue(p); v <= maxValue(p); ++v) {
            EXPECT_EQ(decodeValue(p, encodeValue(p, v)), v) << p.name << " " << v;
        }
    }
}

TEST(PresetParams, LowPassFiltersShareItemsButNotNumbers) {
    const PresetParam& reverb = param("ReverbLPFilter");
    const PresetParam& chorus = param("ChorusLPFilter");
    EXPECT_EQ(reverb.number, 3);
    EXPECT_EQ(chorus.number, 18);
    ASSERT_EQ(reverb.items.size(), chorus.items.size());
    for (std::size_t i = 0; i < reverb.items.size(); ++i) {
        EXPECT_EQ(reverb.items[i], chorus.items[i]);
    }
    EXPECT_EQ(itemText(reverb, 0), "0=No Filter");
    EXPECT_EQ(itemText(param("MIDIInputRoute"), 3), "to both");
    // Position 3 is the last entry; one past it and -1 give no text instead of reading outside the
    // list.
    EXPECT_EQ(itemText(param("MIDIInputRoute"), 4), std::nullopt);
    EXPECT_EQ(itemText(param("MIDIInputRoute"), -1), std::nullopt);
}

// The whole text must be a number, with a minus as the one sign accepted: "12abc", " 12" and "+3"
// count as 0 rather than 12 or 3. A number too large for an int still goes to the limit on its
// side, so the long row of nines gives 127.
TEST(PresetParams, NumberBoxTextsStandForNumbersWithinTheRange) {
    const std::pair<std::string_view, int> cases[] = {
        {"64", 64},
        {"0", 0},
        {"127", 127},
        {"128", 127},
        {"-5", 0},
        {"", 0},
        {"abc", 0},
        {"12abc", 0},
        {" 12", 0},
        {"1.5", 0},
        {"+3", 0},
        {"99999999999999999999999", 127},
        {"-99999999999999999999999", 0},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(numberTextValue(text, ControlMin, ControlMax), value) << '"' << text << '"';
    }
}

struct ReadoutCase {
    std::string_view name;
    int position;
    std::string_view text;
};

// Digits past the second decimal are cut, not rounded, and trailing zeros are dropped. EqHighGain
// at 63 is (63 - 64) * 12 / 64 = -0.1875 and reads "-0.18 dB"; GeneralOutputLevel at 127 is 63 * 6
// / 64 = 5.90625 and reads "5.9 dB". A parameter that is no knob, such as ReverbLevel, has an
// empty read-out.
TEST(PresetParams, KnobReadoutsCutToHundredths) {
    const ReadoutCase cases[] = {
        {"GeneralOutputLevel", 0, "-6 dB"},
        {"GeneralOutputLevel", 63, "-0.09 dB"},
        {"GeneralOutputLevel", 64, "0 dB"},
        {"GeneralOutputLevel", 96, "3 dB"},
        {"GeneralOutputLevel", 127, "5.9 dB"},
        {"GeneralOutputLevel", 70, "0.56 dB"},
        {"EqLowGain", 0, "-12 dB"},
        {"EqHighGain", 63, "-0.18 dB"},
        {"EqLowGain", 96, "6 dB"},
        {"EqHighGain", 127, "11.81 dB"},
        {"EqHighFreq", 0, "1 kHz"},
        {"EqHighFreq", 63, "3.38 kHz"},
        {"EqHighFreq", 64, "3.41 kHz"},
        {"EqHighFreq", 96, "4.62 kHz"},
        {"EqHighFreq", 127, "5.8 kHz"},
        {"EqLowFreq", 0, "1 Hz"},
        {"EqLowFreq", 63, "394.75 Hz"},
        {"EqLowFreq", 64, "401 Hz"},
        {"EqLowFreq", 96, "601 Hz"},
        {"EqLowFreq", 127, "794.75 Hz"},
        {"EqLowFreq", 1, "7.25 Hz"},
        {"EqLowFreq", 2, "13.5 Hz"},
        {"ReverbLevel", 64, ""},
    };
    for (const ReadoutCase& c : cases) {
        EXPECT_EQ(knobReadout(param(c.name), c.position), c.text) << c.name << " " << c.position;
    }
}

} // namespace
} // namespace presetedit
