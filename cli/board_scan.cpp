#include "cli/board_scan.h"

#include "boardload/device_names.h"
#include "boardload/json_text.h"
#include "boardload/text_format.h"
#include "cli/merged_inputs.h"
#include "cli/one_line.h"
#include "cli/run_summary.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tonquill {

namespace {

std::string midiDeviceText(const char* side, unsigned index, const std::string& name) {
    return boardload::format("MIDI %s %u \"%s\"", side, index, name.c_str());
}

} // namespace

std::string deviceText(const ScannedDevice& device) {
    if (device.comPort) {
        return boardload::format("COM%u %s", *device.comPort, device.serialPath.c_str());
    }
    return midiDeviceText("output", device.output, device.outputName) + ", " +
           boardload::format("input %u \"%s\"", device.input, device.inputName.c_str());
}

namespace {

std::string jsonMidiDevice(unsigned index, const std::string& name) {
    return boardload::format("{\"index\": %u, \"name\": %s}", index,
                             boardload::jsonText(name).c_str());
}

} // namespace

std::string jsonDeviceMembers(const ScannedDevice& device) {
    if (device.comPort) {
        return boardload::format("\"midiOutput\": null, \"midiInput\": null, \"serialPort\": "
                                 "{\"com\": %u, \"path\": %s}",
                                 *device.comPort, boardload::jsonText(device.serialPath).c_str());
    }
    return "\"midiOutput\": " + jsonMidiDevice(device.output, device.outputName) +
           ", \"midiInput\": " + jsonMidiDevice(device.input, device.inputName) +
           ", \"serialPort\": null";
}

namespace {

// Takes what the session's detection on the device named so found; false when Ctrl-C stopped it
// (the devices left are not tried). The device a board answered on is known only once it has.
bool noteDetection(BoardSession& session, const std::string& tried,
                   const std::optional<ScannedDevice>& answeredOn, ScanResult& result) {
    ++result.tried;
    const std::string& shown = session.loader().boardInfoText;
    switch (session.detection()) {
    case boardload::Outcome::BoardFound:
        if (answeredOn) {
            result.boards.push_back({*answeredOn, session.loader().boardIdentity, shown});
        }
        return true;
    case boardload::Outcome::LinkFailed:
        // Without a detection the device did not even make its lists (a serial port that does not
        // open).
        result.problems.push_back(
            tried + ": " +
            (session.loader().detectionResult ? oneLine(shown) : std::string("cannot be opened.")));
        return true;
    case boardload::Outcome::Stopped:
        return false;
    default:
        return true;
    }
}

// The request on each output of the plan in turn, every input listening; false when Ctrl-C
// stopped a detection.
bool scanMidi(BoardSession& session, const MachineDevices& devices, ScanResult& result) {
    const MidiScanPlan plan = midiScanPlan(devices);
    boardload::MidiSystem* midi = session.boardSystems().machineMidiSystem();
    if (plan.outputs.empty() || plan.inputs.empty() || midi == nullptr) {
        return true;
    }
    const auto heard = std::make_shared<MergedInputs>(*midi, plan.inputs);
    for (const unsigned input : heard->unopened()) {
        result.problems.push_back(midiDeviceText("input", input, devices.midiInputs[input]) +
                                  ": cannot be opened.");
    }
    // Without an input no answer can be heard.
    if (!heard->anyOpen()) {
        return true;
    }
    for (const unsigned output : plan.outputs) {
        session.startOnMidiOutput(output, heard);
        // The link takes a reply only once one input has delivered it whole.
        std::optional<ScannedDevice> answeredOn;
        if (const std::optional<unsigned> input = heard->firstToAnswer()) {
            answeredOn = ScannedDevice{
                output, *input, devices.midiOutputs[output], devices.midiInputs[*input], {}, {}};
        }
        if (!noteDetection(session, midiDeviceText("output", output, devices.midiOutputs[output]),
                           answeredOn, result)) {
            return false;
        }
    }
    return true;
}

} // namespace

MidiScanPlan midiScanPlan(const MachineDevices& devices) {
    MidiScanPlan plan;
    for (unsigned input = 0; input < devices.midiInputs.size(); ++input) {
        if (!boardload::isThroughPort(devices.midiInputs[input])) {
            plan.inputs.push_back(input);
        }
    }
    std::vector<unsigned> unpaired;
    for (unsigned output = 0; output < devices.midiOutputs.size(); ++output) {
        const std::string& name = devices.midiOutputs[output];
        if (boardload::isThroughPort(name)) {
            continue;
        }
        const bool paired =
            std::any_of(plan.inputs.begin(), plan.inputs.end(), [&](unsigned input) {
                return boardload::sameDevice(name, devices.midiInputs[input]);
            });
        (paired ? plan.outputs : unpaired).push_back(output);
    }
    plan.outputs.insert(plan.outputs.end(), unpaired.begin(), unpaired.end());
    return plan;
}

ScanResult scanOnce(BoardSession& session) {
    ScanResult result;
    const MachineDevices devices = session.boardSystems().machineDevices();
    if (!scanMidi(session, devices, result)) {
        return result;
    }
    for (const auto& [number, path] : devices.serialPorts) {
        const ScannedDevice device{0, 0, {}, {}, number, path};
        session.startOnSerialPort(number);
        if (!noteDetection(session, deviceText(device), device, result)) {
            break;
        }
    }
    return result;
}

std::string noBoardAnsweredText(std::size_t tried) {
    return boardload::format("No board answered on the %zu %s tried.", tried,
                             tried == 1 ? "device" : "devices");
}

void printScan(const ScanResult& result, bool json) {
    for (const FoundBoard& board : result.boards) {
        if (json) {
            std::printf("{%s, %s, \"description\": %s}\n", jsonDeviceMembers(board.device).c_str(),
                        jsonBoardFields(board.identity).c_str(),
                        boardload::jsonText(board.description).c_str());
        } else {
            std::printf("%s: %s\n", deviceText(board.device).c_str(),
                        oneLine(board.description).c_str());
        }
    }
    std::fflush(stdout);
}

} // namespace tonquill
