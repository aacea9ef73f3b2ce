#include "platform/midi_rtmidi.h"

#include <RtMidi.h>
#include <array>
#include <optional>

namespace platform {

using boardload::MidiInputPort;
using boardload::MidiInputSink;
using boardload::MidiOutputPort;

namespace {

// RtMidi reports through this instead of throwing once an object exists.
struct ErrorSink {
    std::string text;
    bool failed = false;
    bool warned = false;

    static void record(RtMidiError::Type type, const std::string& message, void* user) {
        auto* sink = static_cast<ErrorSink*>(user);
        sink->text = message;
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
            sink->warned = true;
        else
            sink->failed = true;
    }
    // Input errors come on the input thread; nothing of ours may be touched there.
    static void ignore(RtMidiError::Type, const std::string&, void*) {}
};

class RtOutputPort final : public MidiOutputPort {
public:
    // peer: the name of the device the port was connected to in the listing (its client:port
    // address included), empty for a virtual port that others connect to.
    RtOutputPort(std::unique_ptr<ErrorSink> errors, std::unique_ptr<RtMidiOut> port,
                 std::string peerName)
        : sink(std::move(errors)), out(std::move(port)), peer(std::move(peerName)) {}

    // What was handed over still goes out: ALSA sends are drained at once, and WinMM's return
    // once the device has taken the message.
    ~RtOutputPort() override { out.reset(); }

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        if (!peerPresent()) {
            sink->text = "the MIDI device " + peer + " has gone";
            return false;
        }
        sink->failed = false;
        sink->warned = false;
        try {
            out->sendMessage(bytes, count);
        } catch (const RtMidiError& e) {
            sink->text = e.getMessage();
            return false;
        }
        // The ALSA sequencer reports a message it could not send (a message cut short) as a
        // warning only.
        return !sink->failed && !sink->warned;
    }

    bool sendShort(std::uint32_t packed) override {
        std::array<std::uint8_t, 3> bytes{};
        const std::size_t count = boardload::unpackShortMessage(packed, bytes);
        return count != 0 && sendLong(bytes.data(), count);
    }

private:
    // When the device's port goes (an interface unplugged, a program closed), the ALSA
    // sequencer drops the connection to it without a word, and later sends reach no one while
    // RtMidi reports success; so the device must still be in the listing of the port's own
    // client. A device that came back under the same address and name passes, although its
    // connection is gone: its sends are lost as before, and the waits for its answers time out.
    bool peerPresent() {
        if (peer.empty())
            return true;
        if (out->getPortName(peerIndex) == peer)
            return true;
        const unsigned count = out->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (out->getPortName(i) == peer) {
                peerIndex = i;
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<ErrorSink> sink; // outlives the port that reports into it
    std::unique_ptr<RtMidiOut> out;
    std::string peer;
    unsigned peerIndex = 0; // where the device was found last in the port's own listing
};

class RtInputPort final : public MidiInputPort {
public:
    explicit RtInputPort(std::unique_ptr<RtMidiIn> port) : in(std::move(port)) {}
    // Destroying the RtMidi object stops its input thread before we return, so the sink is
    // never called afterwards.
    ~RtInputPort() override { in.reset(); }

    static void deliver(double, std::vector<unsigned char>* message, void* user) {
        if (message)
            boardload::deliverMessage(*static_cast<MidiInputSink*>(user), message->data(),
                                      message->size());
    }

private:
    std::unique_ptr<RtMidiIn> in;
};

std::vector<std::string> portNames(RtMidi& midi, const std::string& hidden) {
    std::vector<std::string> names;
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string name = midi.getPortName(i);
        if (name.rfind(hidden, 0) != 0)
            names.push_back(std::move(name));
    }
    return names;
}

// Opens the port of that name among the object's own listing.
bool openByName(RtMidi& midi, const std::string& name, const std::string& portName) {
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (midi.getPortName(i) == name) {
            midi.openPort(i, portName);
            return midi.isPortOpen();
        }
    }
    return false;
}

std::optional<RtMidi::Api> rtMidiApi(RtMidiSystem::Backend backend) {
    switch (backend) {
    case RtMidiSystem::Backend::Alsa:
        return RtMidi::LINUX_ALSA;
    case RtMidiSystem::Backend::WinMM:
        return RtMidi::WINDOWS_MM;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string RtMidiSystem::probeClient() const {
    return linkClient + " probe";
}

RtMidiSystem::~RtMidiSystem() = default;

std::vector<std::string> RtMidiSystem::listRtMidiPorts(Direction direction) {
    // Other programs' ports come and go while we list, the links of other boards among them
    // (`upload --all`): such a listing is taken again before it is given up.
    constexpr int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        bool raced = false;
        std::vector<std::string> names = listRtMidiPortsOnce(direction, raced);
        if (!raced || attempt == attempts) {
            return names;
        }
    }
}

// Each listing asks fresh clients that live only as long as the listing.
std::vector<std::string> RtMidiSystem::listRtMidiPortsOnce(Direction direction, bool& raced) {
    const std::optional<RtMidi::Api> api = rtMidiApi(chosen);
    if (!api)
        return {};
    try {
        ErrorSink errors;
        // On ALSA an input client first, whose complaints say that the sequencer does not
        // answer.
        if (direction == Direction::Input || chosen == Backend::Alsa) {
            RtMidiIn in(*api, probeClient());
            in.setErrorCallback(&ErrorSink::record, &errors);
            std::vector<std::string> names = portNames(in, linkClient);
            if (errors.warned || errors.failed) {
                error = errors.text;
                raced = !errors.failed;
                return {};
            }
            if (direction == Direction::Input)
                return names;
        }
        RtMidiOut out(*api, probeClient());
        out.setErrorCallback(&ErrorSink::record, &errors);
        std::vector<std::string> names = portNames(out, linkClient);
        if (errors.failed)
            error = errors.text;
        return names;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return {};
    }
}

unsigned RtMidiSystem::outputCount() {
    outputs = listPorts(Direction::Output);
    return static_cast<unsigned>(outputs.size());
}

unsigned RtMidiSystem::inputCount() {
    inputs = listPorts(Direction::Input);
    return static_cast<unsigned>(inputs.size());
}

std::string RtMidiSystem::outputName(unsigned index) {
    if (outputs.empty())
        outputs = listPorts(Direction::Output);
    return index < outputs.size() ? outputs[index] : std::string();
}

std::string RtMidiSystem::inputName(unsigned index) {
    if (inputs.empty())
        inputs = listPorts(Direction::Input);
    return index < inputs.size() ? inputs[index] : std::string();
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::openRtMidiOutput(const std::string& name) {
    if (name.empty())
        return nullptr;
    return makeOutput(linkClient, name,
                      [&name](RtMidi& out) { return openByName(out, name, "out"); });
}

std::unique_ptr<MidiInputPort> RtMidiSystem::openRtMidiInput(const std::string& name,
                                                             MidiInputSink& sink) {
    if (name.empty())
        return nullptr;
    return makeInput(linkClient, sink, [&name](RtMidi& in) { return openByName(in, name, "in"); });
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::makeOutput(const std::string& client,
                                                         const std::string& peer,
                                                         const std::function<bool(RtMidi&)>& open) {
    const std::optional<RtMidi::Api> api = rtMidiApi(chosen);
    if (!api)
        return nullptr;
    try {
        auto errors = std::make_unique<ErrorSink>();
        auto out = std::make_unique<RtMidiOut>(*api, client);
        out->setErrorCallback(&ErrorSink::record, errors.get());
        if (!open(*out) || errors->failed) {
            error = errors->failed ? errors->text : "no such MIDI output";
            return nullptr;
        }
        return std::make_unique<RtOutputPort>(std::move(errors), std::move(out), peer);
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}

std::unique_ptr<MidiInputPort> RtMidiSystem::makeInput(const std::string& client,
                                                       MidiInputSink& sink,
                                                       const std::function<bool(RtMidi&)>& open) {
    const std::optional<RtMidi::Api> api = rtMidiApi(chosen);
    if (!api)
        return nullptr;
    try {
        ErrorSink errors;
        auto in = std::make_unique<RtMidiIn>(*api, client);
        in->setErrorCallback(&ErrorSink::record, &errors);
        // System exclusive, timing and active sensing all reach the sink.
        in->ignoreTypes(false, false, false);
        in->setCallback(&RtInputPort::deliver, &sink);
        const bool opened = open(*in) && !errors.failed;
        // From now on errors would come on the input thread.
        in->setErrorCallback(&ErrorSink::ignore, nullptr);
        if (!opened) {
            error = errors.failed ? errors.text : "no such MIDI input";
            return nullptr;
        }
        return std::make_unique<RtInputPort>(std::move(in));
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}

} // namespace platform
