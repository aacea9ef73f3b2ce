// The editor's layout table, which every face builds its window from: faults a face would only
// show as a missing, hidden or unreachable control.

#include "presetedit/editor_layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace presetedit {

void PrintTo(const Place& place, std::ostream* out) {
    *out << "(" << place.left << ", " << place.top << ", " << place.width << ", " << place.height
         << ")";
}

namespace {

// A control and where it sits in its parent.
struct Placed {
    std::string name;
    Place place;
};

bool overlap(const Place& a, const Place& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

bool inside(const Place& inner, const Place& outer) {
    return inner.left >= 0 && inner.top >= 0 && inner.right() <= outer.width &&
           inner.bottom() <= outer.height;
}

// The window or a group box, and the controls in it.
struct Parent {
    std::string name;
    Place area;
    std::vector<Placed> controls;
};

std::vector<Parent> parents(const EditorLayout& layout) {
    Parent window{"window", layout.window, {}};
    for (const TextLayout* text : {&layout.versionLabel, &layout.creditLabel, &layout.fileNameLabel,
                                   &layout.fileNameBox, &layout.loadButton, &layout.saveButton}) {
        window.controls.push_back({text->name, text->place});
    }
    std::vector<Parent> all;
    for (const GroupLayout& group : layout.groups) {
        window.controls.push_back({std::string(group.name), group.place});
        Parent box{std::string(group.name), group.place, {}};
        for (const ParamLayout& param : layout.params) {
            if (param.param->group == group.group) {
                box.controls.push_back({param.includeBoxName, param.includeBox});
                box.controls.push_back({std::string(param.param->name), param.valueControl});
                if (param.readout) {
                    box.controls.push_back({param.readout->name, param.readout->place});
                }
            }
        }
        all.push_back(box);
    }
    all.push_back(window);
    return all;
}

TEST(EditorLayout, EveryParameterHasItsControlsOnce) {
    const EditorLayout& layout = editorLayout();
    std::map<std::string_view, int> seen;
    for (const ParamLayout& param : layout.params) {
        ++seen[param.param->name];
        // Only a knob says what its position stands for.
        EXPECT_EQ(param.readout.has_value(), param.control == ValueControl::Knob)
            << param.param->name;
    }
    for (const PresetParam& param : presetParams()) {
        ASSERT_EQ(seen[param.name], 1) << param.name;
        EXPECT_EQ(layout.param(param).param, &param);
    }
}

TEST(EditorLayout, ControlsLieWithinTheirParentAndApart) {
    for (const Parent& parent : parents(editorLayout())) {
        const std::vector<Placed>& controls = parent.controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(inside(controls[i].place, parent.area))
                << controls[i].name << " in " << parent.name << ": "
                << ::testing::PrintToString(controls[i].place);
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(overlap(controls[i].place, controls[j].place))
                    << controls[i].name << " and " << controls[j].name;
            }
        }
    }
}

TEST(EditorLayout, TabOrderVisitsEveryControlThatTakesTheFocusOnce) {
    const EditorLayout& layout = editorLayout();
    std::map<std::string, int> focusable;
    for (const ParamLayout& param : layout.params) {
        focusable[param.includeBoxName] = 0;
        focusable[std::string(param.param->name)] = 0;
    }
    for (const TextLayout* control :
         {&layout.fileNameBox, &layout.loadButton, &layout.saveButton}) {
        focusable[control->name] = 0;
    }
    for (std::string_view name : layout.tabOrder) {
        const auto found = focusable.find(std::string(name));
        ASSERT_NE(found, focusable.end()) << name << " is no control that takes the focus";
        ++found->second;
    }
    for (const auto& [name, visits] : focusable) {
        EXPECT_EQ(visits, 1) << name;
    }
}

// Group by group as the window shows them: the global group's include boxes and lists, its knobs
// each before its include box, the output level's knob last; the file's buttons and box; then
// row by row, each include box before its control, but the routing list before its own.
TEST(EditorLayout, TabOrderVisitsTheGroupsInTurn) {
    const std::vector<std::string_view> expected = {
        "CheckGeneralOutputLevel",
        "CheckGeneralSwapStereo",
        "GeneralSwapStereo",
        "CheckReverbMix",
        "ReverbMix",
        "CheckChorusMix",
        "ChorusMix",
        "CheckEqualizerOnOff",
        "EqualizerOnOff",
        "EqLowFreq",
        "CheckEqLowFreq",
        "EqLowGain",
        "CheckEqLowGain",
        "EqHighFreq",
        "CheckEqHighFreq",
        "EqHighGain",
        "CheckEqHighGain",
        "GeneralOutputLevel",
        "ButtonLoadPreset",
        "ButtonSavePreset",
        "PresetFileName",
        "CheckChorusOnOff",
        "ChorusOnOff",
        "CheckChorusType",
        "ChorusType",
        "CheckChorusLPFilter",
        "ChorusLPFilter",
        "CheckChorusLevel",
        "ChorusLevel",
        "CheckChorusFeedback",
        "ChorusFeedback",
        "CheckChorusDelayTime",
        "ChorusDelayTime",
        "CheckChorusRate",
        "ChorusRate",
        "CheckChorusDepth",
        "ChorusDepth",
        "CheckChorusReverbSend",
        "ChorusReverbSend",
        "CheckReverbOnOff",
        "ReverbOnOff",
        "CheckReverbType",
        "ReverbType",
        "CheckReverbSize",
        "ReverbSize",
        "CheckReverbLPFilter",
        "ReverbLPFilter",
        "CheckReverbLevel",
        "ReverbLevel",
        "CheckReverbTime",
        "ReverbTime",
        "CheckReverbEchoFeedback",
        "ReverbEchoFeedback",
        "MIDIInputRoute",
        "CheckMIDIInputRoute",
    };
    EXPECT_EQ(editorLayout().tabOrder, expected);
}

// As the eye reads each box: the controls of a box together, boxes as Tab visits them, and in
// each box row by row from the top, each row from the left. So the output level's knob above its
// include box comes first, the two knobs of a row before the include boxes under them, the file
// name box before the buttons under it, the routing row's include box before its list.
TEST(EditorLayout, ReadingOrderFollowsTheScreenBoxByBox) {
    const EditorLayout& layout = editorLayout();
    const std::vector<std::string_view> order = layout.readingOrder();
    std::map<std::string, std::pair<std::string, Place>> where;
    for (const Parent& parent : parents(layout)) {
        for (const Placed& control : parent.controls) {
            where[control.name] = {parent.name, control.place};
        }
    }
    std::vector<std::string_view> sorted = order;
    std::vector<std::string_view> tabOrder = layout.tabOrder;
    std::sort(sorted.begin(), sorted.end());
    std::sort(tabOrder.begin(), tabOrder.end());
    EXPECT_EQ(sorted, tabOrder);

    std::vector<std::string> boxesSeen;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [box, place] = where.at(std::string(order[i]));
        if (boxesSeen.empty() || boxesSeen.back() != box) {
            EXPECT_EQ(std::count(boxesSeen.begin(), boxesSeen.end(), box), 0)
                << box << " comes back at " << order[i];
            boxesSeen.push_back(box);
        } else {
            const Place& before = where.at(std::string(order[i - 1])).second;
            EXPECT_LE(std::tie(before.top, before.left), std::tie(place.top, place.left))
                << order[i - 1] << " before " << order[i];
        }
    }
    EXPECT_EQ(boxesSeen, (std::vector<std::string>{"globalGroup", "window", "chorusGroup",
                                                   "reverbGroup", "routingGroup"}));
    const auto at = [&order](std::string_view name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    EXPECT_EQ(at("GeneralOutputLevel"), 0);
    EXPECT_EQ(at("CheckGeneralOutputLevel"), 1);
    EXPECT_EQ(at("EqLowGain"), at("EqLowFreq") + 1);
    EXPECT_EQ(at("CheckEqLowFreq"), at("EqLowGain") + 1);
    EXPECT_EQ(at("ButtonLoadPreset"), at("PresetFileName") + 1);
    EXPECT_EQ(order.back(), "MIDIInputRoute");
}

} // namespace
} // namespace presetedit
