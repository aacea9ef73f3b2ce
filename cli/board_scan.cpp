/*
 * Looks for boards on one device after another. The machine's devices become a list of candidates,
 * the session opens a fresh window on each, and the detection's outcome decides whether it adds a
 * board, a problem or only to the count. Printing is a separate step that writes the boards alone;
 * the problems stay in the result for the caller.
 */
#include "cli/board_scan.h"

#include "boardload/device_names.h"
#include "boardload/text_format.h"
#include "cli/json_text.h"
#include "cli/one_line.h"
#include "cli/run_summary.h"

#include <cstdio>

namespace tonquill {

namespace {

std::string deviceText(const ScannedDevice& device) {
    if (device.comPort) {
        return boardload::format("COM%u %s", *device.comPort, device.serialPath.c_str());
    }
    return boardload::format("MIDI output %u \"%s\", input %u \"%s\"", device.output,
                             device.outputName.c_str(), device.input, device.inputName.c_str());
}

std::string jsonMidiDevice(unsigned index, const std::string& name) {
    return boardload::format("{\"index\": %u, \"name\": %s}", index, jsonText(name).c_str());
}

// Returns members without the enclosing braces, which printScan supplies around them and the
// board's fields. Both branches give the same three keys, with null for the kind of link not used.
std::string jsonDevice(const ScannedDevice& device) {
    if (device.comPort) {
        return boardload::format("\"midiOutput\": null, \"midiInput\": null, \"serialPort\": "
                                 "{\"com\": %u, \"path\": %s}",
                                 *device.comPort, jsonText(device.serialPath).c_str());
    }
    return "\"midiOutput\": " + jsonMidiDevice(device.output, device.outputName) +
           ", \"midiInput\": " + jsonMidiDevice(device.input, device.inputName) +
           ", \"serialPort\": null";
}

} // namespace

// Tries every output against every input and keeps the pairs whose names belong to one device.
// With a through port at index 0 and a board at index 1 on both sides, only the pair 1/1 remains.
std::vector<ScannedDevice> scanCandidates(const MachineDevices& devices) {
    std::vector<ScannedDevice> candidates;
    for (unsigned output = 0; output < devices.midiOutputs.size(); ++output) {
        const std::string& outputName = devices.midiOutputs[output];
        for (unsigned input = 0; input < devices.midiInputs.size(); ++input) {
            const std::string& inputName = devices.midiInputs[input];
            if (!boardload::isThroughPort(outputName) && !boardload::isThroughPort(inputName) &&
                boardload::sameDevice(outputName, inputName)) {
                candidates.push_back({output, input, outputName, inputName, {}, {}});
            }
        }
    }
    for (const auto& [number, path] : devices.serialPorts) {
        // The zero indexes mean nothing here: a set comPort marks the entry as a serial port.
        candidates.push_back({0, 0, {}, {}, number, path});
    }
    return candidates;
}

ScanResult scanOnce(BoardSession& session) {
    ScanResult result;
    // The list is complete, with its own copies of the names, before the first window opens, so
    // narrowing the session to one device cannot change what is still to be tried.
    for (const ScannedDevice& device : scanCandidates(session.boardSystems().machineDevices())) {
        if (device.comPort) {
            session.openWindowOnSerialPort(*device.comPort);
        } else {
            session.openWindowOnMidiPair(device.output, device.input);
        }
        // Counted before the outcome is known: with three candidates and Ctrl-C during the second,
        // tried is 2.
        ++result.tried;
        // Refers into the current window, which the next opening replaces; what is kept must be
        // copied within this pass.
        const std::string& shown = session.window().boardInfoText;
        switch (session.detection()) {
        case boardload::Outcome::BoardFound:
            result.boards.push_back({device, session.window().boardIdentity, shown});
            break;
        case boardload::Outcome::LinkFailed:
            // A serial port that does not open is not even listed: the window has nothing to say.
            result.problems.push_back(deviceText(device) + ": " +
                                      (shown.empty() ? "cannot be opened." : oneLine(shown)));
            break;
        case boardload::Outcome::Stopped:
            // Ctrl-C: the devices left are not tried.
            return result;
        // A device where no board answered is no problem worth a line; it shows only in tried.
        default:
            break;
        }
    }
    return result;
}

void printScan(const ScanResult& result, bool json) {
    for (const FoundBoard& board : result.boards) {
        if (json) {
            std::printf("{%s, %s, \"description\": %s}\n", jsonDevice(board.device).c_str(),
                        jsonBoardFields(board.identity).c_str(),
                        jsonText(board.description).c_str());
        } else {
            std::printf("%s: %s\n", deviceText(board.device).c_str(),
                        oneLine(board.description).c_str());
        }
    }
    std::fflush(stdout);
}

} // namespace tonquill
