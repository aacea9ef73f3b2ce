/*
 * Builds the window's layout table once and answers questions about it. makeLayout fills it
 * through row and knob, which tie each entry to its parameter by name, and editorLayout keeps the
 * one shared copy. group and param look entries up in that table, while readingOrder resolves each
 * name in tabOrder back to a place and sorts by it. Names are the link between these parts, so a
 * control renamed in one list must be renamed in the other.
 */
#include "presetedit/editor_layout.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace presetedit {

namespace {

// Expects the name of an existing parameter, since the lookup's result is dereferenced at once.
// The layout stores the address of what this returns, so it must be the table's own entry and not
// a copy.
const PresetParam& named(std::string_view name) {
    return *findParam(name);
}

// The switch has no default, which lets a compiler warn when a new kind is added without a
// control. Knob leaves the switch and reaches the return below it, so each path yields a value.
ValueControl controlOf(const PresetParam& param) {
    switch (param.kind) {
    case ParamKind::Choice:
        return ValueControl::ChoiceList;
    case ParamKind::Number:
        return ValueControl::SpinBox;
    case ParamKind::Knob:
        break;
    }
    return ValueControl::Knob;
}

// A list's or a spin box's row at the given top of its group.
ParamLayout row(std::string_view name, int top) {
    // Meant for Choice and Number parameters: a Knob kind would get a row's flat place here and no
    // read-out. As an example, row("ReverbMix", 176) gives an include box "CheckReverbMix" at left
    // 16 and a value control at left 144, both with top 176.
    const PresetParam& param = named(name);
    const ValueControl control = controlOf(param);
    // Decides both the height, 21 for a list against 22 for a spin box, and the hint: a list shows
    // its choices itself, a spin box needs its limits spelled out from the parameter.
    const bool list = control == ValueControl::ChoiceList;
    return {&param,
            control,
            "Check" + std::string(name),
            {16, top, 121, 17},
            {144, top, 153, list ? 21 : 22},
            list ? ""
                 : "Range: " + std::to_string(minValue(param)) + " to " +
                       std::to_string(maxValue(param)),
            std::nullopt};
}

// The places and texts of one knob, gathered so that the table below reads in a fixed order. The
// read-out's first text stays a view in the finished layout, so it has to outlive it, as a string
// literal does; name and hint are copied into strings.
struct KnobPlaces {
    std::string_view name;
    Place knob;
    Place includeBox;
    std::string_view hint;
    Place readout;
    std::string_view firstReadout;
};

// Sets the control to Knob without asking the parameter's kind. The include box goes before the
// value control here, as ParamLayout declares them, though KnobPlaces has them the other way
// round; both are a Place, so a mix-up would still compile. For "EqLowFreq" the read-out is named
// "EqLowFreqLabel".
ParamLayout knob(const KnobPlaces& places) {
    const PresetParam& param = named(places.name);
    return {&param,
            ValueControl::Knob,
            "Check" + std::string(places.name),
            places.includeBox,
            places.knob,
            std::string(places.hint),
            TextLayout{std::string(places.name) + "Label", places.readout, places.firstReadout}};
}

// Designated initializers have to keep the order of EditorLayout's members. A parameter's places
// count from its group box: ChorusOnOff at top 24 in a group at top 216 lands 240 down the window.
// The params array has a fixed size, so an entry too few compiles and leaves a null param at its
// end, while one too many does not compile.
EditorLayout makeLayout() {
    return {
        .caption = "Quendal Q4/Q6S Preset Editor",
        .window = {30, 30, 685, 666},
        .fontFamilies = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial",
                         "DejaVu Sans Condensed"},
        .fontPixelSize = 11,
        .groups = {{
            {ParamGroup::Global,
             "globalGroup",
             "Global Settings (Not affected by GS reset)",
             {24, 8, 305, 457}},
            {ParamGroup::Chorus,
             "chorusGroup",
             "Chorus Acoustic Settings (GS Resettable)",
             {344, 216, 305, 249}},
            {ParamGroup::Reverb,
             "reverbGroup",
             "Reverb Acoustic Settings (GS Resettable)",
             {344, 8, 305, 201}},
            {ParamGroup::Routing, "routingGroup", "Q6S Routing", {24, 472, 305, 121}},
        }},
        .params = {{
            row("GeneralSwapStereo", 136),
            row("ReverbMix", 176),
            row("ChorusMix", 200),
            row("EqualizerOnOff", 240),
            knob({"GeneralOutputLevel",
                  {32, 32, 65, 65},
                  {16, 104, 121, 17},
                  "Range: -6dB to +6dB",
                  {104, 80, 22, 13},
                  "0 dB"}),
            knob({"EqLowFreq",
                  {16, 272, 49, 49},
                  {16, 328, 89, 17},
                  "Range: 1Hz to 800Hz",
                  {72, 304, 34, 13},
                  "800 Hz"}),
            knob({"EqLowGain",
                  {144, 272, 49, 49},
                  {144, 328, 97, 17},
                  "Range: -12dB to +12dB",
                  {200, 304, 22, 13},
                  "6 dB"}),
            knob({"EqHighFreq",
                  {16, 360, 49, 49},
                  {16, 416, 105, 17},
                  "Range: 1kHz to 5.8kHz",
                  {72, 392, 43, 13},
                  "5.80 kHz"}),
            knob({"EqHighGain",
                  {144, 360, 49, 49},
                  {144, 416, 97, 17},
                  "Range: -12dB to +12dB",
                  {200, 392, 22, 13},
                  "6 dB"}),
            row("ChorusOnOff", 24),
            row("ChorusType", 48),
            row("ChorusLPFilter", 72),
            row("ChorusLevel", 96),
            row("ChorusFeedback", 120),
            row("ChorusDelayTime", 144),
            row("ChorusRate", 168),
            row("ChorusDepth", 192),
            row("ChorusReverbSend", 216),
            row("ReverbOnOff", 24),
            row("ReverbType", 48),
            row("ReverbSize", 72),
            row("ReverbLPFilter", 96),
            row("ReverbLevel", 120),
            row("ReverbTime", 144),
            row("ReverbEchoFeedback", 168),
            row("MIDIInputRoute", 24),
        }},
        .versionLabel = {"versionLabel", {344, 480, 128, 13}, "Q4/Q6S Preset Editor V1.0"},
        .creditLabel = {"creditLabel",
                        {344, 496, 225, 13},
                        "Made by the Tonquill tools team, free to share"},
        .fileNameLabel = {"fileNameLabel", {344, 520, 51, 13}, "File name :"},
        .fileNameBox = {"PresetFileName", {344, 536, 297, 21}, ""},
        .loadButton = {"ButtonLoadPreset", {344, 560, 75, 25}, "Load Preset"},
        .saveButton = {"ButtonSavePreset", {432, 560, 75, 25}, "Save Preset"},
        .tabOrder =
            {
                // The global group: the output level's include box first, its knob last.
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
                // Row by row, the include box before its control.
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
                // The list before its include box.
                "MIDIInputRoute",
                "CheckMIDIInputRoute",
            },
        .fileFilters = {{"Q4/Q6S Preset File (*.TQP)", "*.TQP"}, {"Any file", "*"}},
        .defaultExtension = ".TQP",
    };
}

} // namespace

// The group has to be in the table, as the search result is dereferenced directly. The reference
// points into this layout and lives no longer than it does.
const GroupLayout& EditorLayout::group(ParamGroup of) const {
    return *std::find_if(groups.begin(), groups.end(),
                         [of](const GroupLayout& group) { return group.group == of; });
}

// Matches by address and not by name, so pass the parameter table's own entry. This works on a
// copied layout too, because copies keep the same param pointers.
const ParamLayout& EditorLayout::param(const PresetParam& of) const {
    return *std::find_if(params.begin(), params.end(),
                         [&of](const ParamLayout& layout) { return layout.param == &of; });
}

// Places are relative to different parents and can't be compared across boxes, so controls are
// ranked by box first and by position only within it. The global group comes first, then the file
// controls outside the groups, then chorus, reverb and routing.
std::vector<std::string_view> EditorLayout::readingOrder() const {
    // Where a control sits: its group's name (empty outside the groups) and its place there.
    const auto where = [this](std::string_view name) -> std::pair<std::string_view, Place> {
        for (const ParamLayout& row : params) {
            if (row.includeBoxName == name) {
                return {group(row.param->group).name, row.includeBox};
            }
            // A value control bears its parameter's own name, so this needs no separate name
            // field.
            if (row.param->name == name) {
                return {group(row.param->group).name, row.valueControl};
            }
        }
        // The three labels are left out because they never appear in tabOrder.
        for (const TextLayout* text : {&fileNameBox, &loadButton, &saveButton}) {
            if (text->name == name) {
                return {{}, text->place};
            }
        }
        // A name found nowhere counts as outside the groups at 0, 0, and so sorts ahead of the
        // file name box.
        return {};
    };
    // A control with its sort key; box is an index into boxes.
    struct Seen {
        std::size_t box;
        Place place;
        std::string_view name;
    };
    // Box names in the order tabOrder first reaches them, which makes an index here the box's
    // rank.
    std::vector<std::string_view> boxes;
    std::vector<Seen> seen;
    for (std::string_view name : tabOrder) {
        const auto [box, place] = where(name);
        auto found = std::find(boxes.begin(), boxes.end(), box);
        if (found == boxes.end()) {
            // insert returns an iterator to the new element, which stays usable where the old one
            // may be invalid after the vector grows.
            found = boxes.insert(boxes.end(), box);
        }
        seen.push_back({static_cast<std::size_t>(found - boxes.begin()), place, name});
    }
    // Controls share a row only when their tops are equal. In the routing group both stand at top
    // 24, so the include box at left 16 comes before the list at 144, the reverse of the tab
    // order. Equal places keep their tab order.
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        return std::tie(a.box, a.place.top, a.place.left) <
               std::tie(b.box, b.place.top, b.place.left);
    });
    std::vector<std::string_view> order;
    for (const Seen& control : seen) {
        order.push_back(control.name);
    }
    return order;
}

// Built on the first call, which C++ guarantees happens once even with several threads. References
// to it stay valid until the program's static objects are destroyed.
const EditorLayout& editorLayout() {
    static const EditorLayout layout = makeLayout();
    return layout;
}

} // namespace presetedit
