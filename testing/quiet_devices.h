#pragma once
// MIDI devices and serial ports that open and accept everything but have no board behind them:
// for the window's device lists, its preferences and what it does when nothing answers.

#include "boardload/link.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace boardload::testing {

class QuietMidi final : public MidiSystem {
public:
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    std::vector<unsigned> openedInputs; // in the order of opening
    std::vector<unsigned> openedOutputs;
    bool busy = false; // every device refuses to open, as when another program holds it
    std::optional<DeniedDevice> denied; // the system's device, refused to this user

    unsigned outputCount() override { return static_cast<unsigned>(outputs.size()); }
    unsigned inputCount() override { return static_cast<unsigned>(inputs.size()); }
    std::string outputName(unsigned index) override {
        return index < outputs.size() ? outputs[index] : std::string();
    }
    std::string inputName(unsigned index) override {
        return index < inputs.size() ? inputs[index] : std::string();
    }
    std::unique_ptr<MidiOutputPort> openOutput(unsigned index) override;
    std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputSink& sink) override;
    std::optional<DeniedDevice> deniedAccess() const override { return denied; }
};

class QuietSerial final : public SerialSystem {
public:
    std::set<unsigned> ports; // the numbers of the ports that exist
    std::vector<unsigned> opened;
    // Ports that are there but refuse this user: they do not open.
    std::map<unsigned, DeniedDevice> denied;

    std::unique_ptr<SerialPort> open(unsigned portNumber) override;
    std::optional<DeniedDevice> deniedAccess(unsigned portNumber) const override;
};

} // namespace boardload::testing
