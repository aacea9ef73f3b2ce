#pragma once
// Systems without a device: the MIDI of a command that reaches its board by a serial port (the
// MIDI library is not even started), the serial ports beside the simulated board.

#include "boardload/link.h"

#include <memory>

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

} // namespace tonquill
