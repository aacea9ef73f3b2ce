/*
 * Opens MIDI and serial ports that report success for every call and do nothing, and notes the
 * numbers of those opened. Refusals are decided on opening, from the lists and flags the test has
 * set. An open port keeps no tie to its system and does not count as taken, so the same one can be
 * opened again.
 */
#include "testing/quiet_devices.h"

namespace boardload::testing {

namespace {

class QuietOutput final : public MidiOutputPort {
public:
    bool sendLong(const std::uint8_t* /*bytes*/, std::size_t /*count*/) override { return true; }
    bool sendShort(std::uint32_t /*packed*/) override { return true; }
};

class QuietInput final : public MidiInputPort {};

class QuietPort final : public SerialPort {
public:
    bool configure(SerialSpeed /*speed*/) override { return true; }
    bool read(std::uint8_t* /*destination*/, std::size_t /*count*/, std::size_t& got) override {
        // Success with no bytes means a silent line, not a failed one.
        got = 0;
        return true;
    }
    bool write(const std::uint8_t* /*bytes*/, std::size_t /*count*/) override { return true; }
    void drain() override {}
};

} // namespace

std::unique_ptr<MidiOutputPort> QuietMidi::openOutput(unsigned index) {
    if (busy || index >= outputs.size()) {
        return nullptr;
    }
    openedOutputs.push_back(index);
    return std::make_unique<QuietOutput>();
}

// The sink is not kept, so no message ever reaches it from here.
std::unique_ptr<MidiInputPort> QuietMidi::openInput(unsigned index, MidiInputSink& /*sink*/) {
    if (busy || index >= inputs.size()) {
        return nullptr;
    }
    openedInputs.push_back(index);
    return std::make_unique<QuietInput>();
}

std::unique_ptr<SerialPort> QuietSerial::open(unsigned portNumber) {
    // A port listed in both `ports` and `denied` is refused.
    if (ports.count(portNumber) == 0 || denied.count(portNumber) != 0) {
        return nullptr;
    }
    opened.push_back(portNumber);
    return std::make_unique<QuietPort>();
}

std::optional<DeniedDevice> QuietSerial::deniedAccess(unsigned portNumber) const {
    const auto found = denied.find(portNumber);
    // The explicit std::optional gives both branches a common type.
    return found != denied.end() ? std::optional(found->second) : std::nullopt;
}

} // namespace boardload::testing
