/*
 * Hands out fake ports that hold little more than their number and a reference to their system,
 * where everything sent, opened or closed is recorded, so a test can still read it after a port is
 * gone. Input comes from the test: MIDI messages go through the sink the system keeps while an
 * input is open, serial bytes wait in a queue for each port. The systems have to outlive their
 * ports, whose destructors write to them. The message box recorder stands apart from both.
 */
#include "testing/fake_systems.h"

namespace boardload::test {

// ---- MIDI ------------------------------------------------------------------------------------

class FakeMidiOutput final : public MidiOutputPort {
public:
    FakeMidiOutput(FakeMidiSystem& midiSystem, unsigned portIndex)
        : system(midiSystem), index(portIndex) {}
    ~FakeMidiOutput() override { system.events.push_back("close out " + std::to_string(index)); }

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        // A failing send leaves no trace: it is not recorded and onLong is not called.
        if (system.sendsFail)
            return false;
        const Bytes message(bytes, bytes + count);
        // Recorded before the hook runs, so onLong finds the message in sentLong. The hook may
        // answer with deliverLong(), in which case the reply reaches the sink before sendLong()
        // returns.
        system.sentLong.push_back(message);
        if (system.onLong)
            system.onLong(message);
        return true;
    }
    bool sendShort(std::uint32_t packed) override {
        if (system.sendsFail)
            return false;
        system.sentShort.push_back(packed);
        return true;
    }

private:
    FakeMidiSystem& system;
    unsigned index;
};

class FakeMidiInput final : public MidiInputPort {
public:
    FakeMidiInput(FakeMidiSystem& midiSystem, unsigned portIndex)
        : system(midiSystem), index(portIndex) {}
    ~FakeMidiInput() override {
        // From here on deliveries are dropped instead of reaching a receiver whose input is
        // closed.
        system.sink = nullptr;
        system.events.push_back("close in " + std::to_string(index));
    }

private:
    FakeMidiSystem& system;
    unsigned index;
};

std::string FakeMidiSystem::outputName(unsigned index) {
    return index < outputs.size() ? outputs[index] : std::string();
}

std::string FakeMidiSystem::inputName(unsigned index) {
    return index < inputs.size() ? inputs[index] : std::string();
}

std::unique_ptr<MidiOutputPort> FakeMidiSystem::openOutput(unsigned index) {
    // A refused opening adds no event, so `events` lists only the ports that did open.
    if (index >= outputs.size() || busyOutputs.contains(index))
        return nullptr;
    events.push_back("open out " + std::to_string(index));
    return std::make_unique<FakeMidiOutput>(*this, index);
}

std::unique_ptr<MidiInputPort> FakeMidiSystem::openInput(unsigned index, MidiInputSink& inputSink) {
    if (index >= inputs.size() || busyInputs.contains(index))
        return nullptr;
    events.push_back("open in " + std::to_string(index));
    // There is one sink for the whole system: opening a second input sends later deliveries to
    // that input's receiver, whatever its index.
    sink = &inputSink;
    return std::make_unique<FakeMidiInput>(*this, index);
}

void FakeMidiSystem::deliverLong(const Bytes& bytes) {
    if (sink)
        sink->onLongMessage(bytes.data(), bytes.size());
}

void FakeMidiSystem::deliverShort(std::uint32_t packed) {
    if (sink)
        sink->onShortMessage(packed);
}

// ---- Serial ----------------------------------------------------------------------------------

namespace {

// A serial port whose whole state lives in the system's entry for its number. What was written and
// configured therefore stays readable after closing, and a port opened again goes on with the same
// entry. The isOpen flag, set and cleared with the object's life, is what makes a second opening
// fail meanwhile.
class FakeSerialPort final : public SerialPort {
public:
    FakeSerialPort(FakeSerialSystem& serialSystem, unsigned portNumber)
        : system(serialSystem), number(portNumber) {
        state().isOpen = true;
    }
    ~FakeSerialPort() override {
        state().isOpen = false;
        system.events.push_back("close COM" + std::to_string(number));
    }

    bool configure(SerialSpeed speed) override {
        // A refused speed is not added to `configured`.
        if (state().failConfigure)
            return false;
        state().configured.push_back(speed);
        return true;
    }
    // Never waits: it takes what is queued, up to `count`. With 5 bytes queued and a count of 3 it
    // gives 3 and leaves 2; an empty queue is a success with `got` at 0.
    bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) override {
        got = 0;
        auto& incoming = state().incoming;
        while (got < count && !incoming.empty()) {
            destination[got++] = incoming.front();
            incoming.pop_front();
        }
        return true;
    }
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        const Bytes message(bytes, bytes + count);
        state().written.insert(state().written.end(), message.begin(), message.end());
        // Called after the bytes are recorded. A reply the hook puts into `incoming` is there for
        // the next read().
        if (system.onWrite)
            system.onWrite(number, message);
        return true;
    }
    void drain() override {
        ++state().drains;
        system.events.push_back("drain COM" + std::to_string(number));
    }

private:
    FakeSerialPortState& state() { return system.ports[number]; }
    FakeSerialSystem& system;
    unsigned number;
};

} // namespace

std::unique_ptr<SerialPort> FakeSerialSystem::open(unsigned portNumber) {
    // Looked up with find(), since operator[] would create the port asked for, and `exists` is
    // true by default.
    const auto found = ports.find(portNumber);
    if (found == ports.end() || !found->second.exists || found->second.isOpen)
        return nullptr;
    events.push_back("open COM" + std::to_string(portNumber));
    return std::make_unique<FakeSerialPort>(*this, portNumber);
}

// ---- RecordingHost ---------------------------------------------------------------------------

MessageResult RecordingHost::messageBox(const std::string& text, const std::string& caption,
                                        MessageButtons buttons, MessageIcon icon) {
    boxes.push_back({text, caption, buttons, icon});
    if (answers.empty())
        return MessageResult::Ok;
    // The queued answer is returned as it stands, without a check that the box has such a button.
    const MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace boardload::test
