#include "boardload/device_lists.h"

#include "boardload/link.h"

#include <algorithm>

namespace boardload {

std::optional<std::pair<int, int>> preferredMidiPair(const DeviceLists& lists) {
    if (lists.outputs.preferred >= 0 && lists.inputs.preferred >= 0) {
        return std::pair(lists.outputs.preferred, lists.inputs.preferred);
    }
    if (lists.outputs.alternative >= 0 && lists.inputs.alternative >= 0) {
        return std::pair(lists.outputs.alternative, lists.inputs.alternative);
    }
    return std::nullopt;
}

std::optional<DeviceChoice> automaticChoice(const DeviceLists& lists) {
    if (lists.midiPairs()) {
        const auto [output, input] = preferredMidiPair(lists).value_or(
            std::pair(std::max(lists.outputs.fallback, 0), std::max(lists.inputs.fallback, 0)));
        return DeviceChoice{
            .kind = DeviceChoice::Kind::Midi, .midiOutput = output, .midiInput = input};
    }
    if (!lists.serialPorts.empty()) {
        return DeviceChoice{.kind = DeviceChoice::Kind::Serial, .serialEntry = 0};
    }
    return std::nullopt;
}

bool offers(const DeviceLists& lists, const DeviceChoice& choice) {
    const auto within = [](int index, std::size_t count) {
        return index >= 0 && static_cast<std::size_t>(index) < count;
    };
    if (choice.kind == DeviceChoice::Kind::Midi) {
        return within(choice.midiOutput, lists.midiOutputs.size()) &&
               within(choice.midiInput, lists.midiInputs.size());
    }
    return within(choice.serialEntry, lists.serialPorts.size());
}

std::uint32_t midiPairSelector(int output, int input, int listedEntries) {
    // All eight bits the link reads carry the output: with four, output 16 + n would be reached
    // as output n, another device.
    return LinkKindMidi | (static_cast<std::uint32_t>(output) & 0xFF) << 4 |
           (static_cast<std::uint32_t>(input) & 0xFF) << 12 |
           (static_cast<std::uint32_t>(listedEntries) & 0xFFF) << 20;
}

std::optional<std::uint32_t> selectorOf(const DeviceChoice& choice, const DeviceLists& lists) {
    if (choice.kind == DeviceChoice::Kind::Midi) {
        return midiPairSelector(
            choice.midiOutput, choice.midiInput,
            static_cast<int>(lists.midiOutputs.size() + lists.midiInputs.size()));
    }
    if (!offers(lists, choice)) {
        return std::nullopt;
    }
    return makeSerialSelector(
        lists.serialPorts[static_cast<std::size_t>(choice.serialEntry)].number);
}

} // namespace boardload
