#pragma once
// What the loader window sees of the systems when LINK names the devices: just the chosen MIDI
// pair or serial port, and nothing of the other kind. The window then takes the named devices by
// its own rules (the only entries of its lists), detects once, and composes its selector with
// indices it can carry (its selector holds four bits of the output index).

#include "boardload/link.h"

#include <memory>
#include <optional>
#include <string>

namespace tonquill {

class NoMidiSystem final : public boardload::MidiSystem {
public:
    unsigned outputCount() override { return 0; }
    unsigned inputCount() override { return 0; }
    std::string outputName(unsigned) override { return {}; }
    std::string inputName(unsigned) override { return {}; }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned) override { return nullptr; }
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned,
                                                        boardload::MidiInputSink&) override {
        return nullptr;
    }
};

class NoSerialSystem final : public boardload::SerialSystem {
public:
    std::unique_ptr<boardload::SerialPort> open(unsigned) override { return nullptr; }
};

// One output and one input of other systems (the same one, usually), both at index 0.
class ChosenMidiPair final : public boardload::MidiSystem {
public:
    ChosenMidiPair(boardload::MidiSystem& underlying, unsigned outputIndex, unsigned inputIndex)
        : ChosenMidiPair(underlying, outputIndex, underlying, inputIndex) {}
    ChosenMidiPair(boardload::MidiSystem& outputSystem, unsigned outputIndex,
                   boardload::MidiSystem& inputSystem, unsigned inputIndex)
        : outputs(outputSystem), inputs(inputSystem), output(outputIndex), input(inputIndex) {}

    unsigned outputCount() override { return 1; }
    unsigned inputCount() override { return 1; }
    std::string outputName(unsigned index) override {
        return index == 0 ? outputs.outputName(output) : std::string();
    }
    std::string inputName(unsigned index) override {
        return index == 0 ? inputs.inputName(input) : std::string();
    }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override {
        return index == 0 ? outputs.openOutput(output) : nullptr;
    }
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override {
        return index == 0 ? inputs.openInput(input, sink) : nullptr;
    }

private:
    boardload::MidiSystem& outputs;
    boardload::MidiSystem& inputs;
    unsigned output;
    unsigned input;
};

// One port of another system, as COM1.
class ChosenSerialPort final : public boardload::SerialSystem {
public:
    ChosenSerialPort(boardload::SerialSystem& underlying, unsigned portNumber)
        : system(underlying), number(portNumber) {}

    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override {
        return portNumber == 1 ? system.open(number) : nullptr;
    }
    std::string systemName(unsigned portNumber) const override {
        return portNumber == 1 ? system.systemName(number) : std::string();
    }
    std::optional<boardload::DeniedDevice> deniedAccess(unsigned portNumber) const override {
        return portNumber == 1 ? system.deniedAccess(number) : std::nullopt;
    }

private:
    boardload::SerialSystem& system;
    unsigned number;
};

} // namespace tonquill
