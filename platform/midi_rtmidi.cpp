#include "midi_rtmidi.h"

#include <RtMidi.h>
#include <algorithm>
#include <filesystem>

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
    RtOutputPort(std::unique_ptr<ErrorSink> errors, std::unique_ptr<RtMidiOut> port)
        : sink(std::move(errors)), out(std::move(port)) {}

    // What was handed over still goes out: ALSA sends are drained at once, and RtMidi's JACK
    // close waits for a process cycle that empties its ring buffer.
    ~RtOutputPort() override { out.reset(); }

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        sink->failed = false;
        try {
            out->sendMessage(bytes, count);
        } catch (const RtMidiError& e) {
            sink->text = e.getMessage();
            return false;
        }
        return !sink->failed;
    }

    bool sendShort(std::uint32_t packed) override {
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(packed & 0xFF),
                                       static_cast<std::uint8_t>((packed >> 8) & 0x7F),
                                       static_cast<std::uint8_t>((packed >> 16) & 0x7F)};
        const std::size_t count = boardload::shortMessageLength(bytes[0]);
        return count != 0 && sendLong(bytes, count);
    }

private:
    std::unique_ptr<ErrorSink> sink; // outlives the port that reports into it
    std::unique_ptr<RtMidiOut> out;
};

class RtInputPort final : public MidiInputPort {
public:
    explicit RtInputPort(std::unique_ptr<RtMidiIn> port) : in(std::move(port)) {}
    // Destroying the RtMidi object stops its thread (ALSA) or deactivates its client (JACK)
    // before we return, so the sink is never called afterwards.
    ~RtInputPort() override { in.reset(); }

    static void deliver(double, std::vector<unsigned char>* message, void* user) {
        if (!message || message->empty())
            return;
        auto* sink = static_cast<MidiInputSink*>(user);
        const std::vector<unsigned char>& bytes = *message;
        if (bytes[0] == 0xF0 || bytes[0] < 0x80 || bytes.size() > 3) {
            sink->onLongMessage(bytes.data(), bytes.size());
            return;
        }
        std::uint32_t packed = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            packed |= std::uint32_t{bytes[i]} << (8 * i);
        sink->onShortMessage(packed);
    }

private:
    std::unique_ptr<RtMidiIn> in;
};

constexpr const char* AlsaSequencer = "/dev/snd/seq";

RtMidi::Api apiOf(RtMidiSystem::Backend backend) {
    switch (backend) {
    case RtMidiSystem::Backend::Alsa:
        return RtMidi::LINUX_ALSA;
    case RtMidiSystem::Backend::Jack:
        return RtMidi::UNIX_JACK;
    case RtMidiSystem::Backend::None:
        break;
    }
    return RtMidi::RTMIDI_DUMMY;
}

bool compiled(RtMidi::Api api) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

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

} // namespace

RtMidiSystem::RtMidiSystem(std::string clientName) : linkClient(std::move(clientName)) {
    // The ALSA sequencer when the machine has one; its absence throws, and means: try JACK.
    // Without its device there is no sequencer to ask, and no need to hear the library say so.
    for (Backend backend : {Backend::Alsa, Backend::Jack}) {
        const RtMidi::Api api = apiOf(backend);
        if (!compiled(api) || (backend == Backend::Alsa && !std::filesystem::exists(AlsaSequencer)))
            continue;
        try {
            RtMidiIn probe(api, linkClient + " probe");
            chosen = backend;
            return;
        } catch (const RtMidiError& e) {
            error = e.getMessage();
        }
    }
}

RtMidiSystem::~RtMidiSystem() = default;

// Each RtMidi object is a client of the MIDI system; under JACK every client takes part in
// every process cycle, so the listing clients live only as long as one listing.
std::vector<std::string> RtMidiSystem::listPorts(Direction direction) {
    if (chosen == Backend::None)
        return {};
    try {
        ErrorSink errors;
        RtMidiIn in(apiOf(chosen), linkClient + " probe");
        in.setErrorCallback(&ErrorSink::record, &errors);
        std::vector<std::string> names = portNames(in, linkClient);
        // The input side only warns when the JACK server cannot be reached; the output side
        // would then leave RtMidi's buffers behind, so it is not asked.
        if (errors.warned || errors.failed) {
            error = errors.text;
            return {};
        }
        if (direction == Direction::Input)
            return names;
        RtMidiOut out(apiOf(chosen), linkClient + " probe");
        out.setErrorCallback(&ErrorSink::record, &errors);
        names = portNames(out, linkClient);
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

std::unique_ptr<MidiOutputPort> RtMidiSystem::openOutput(unsigned index) {
    const std::string name = outputName(index);
    if (name.empty())
        return nullptr;
    return makeOutput(linkClient, [&name](RtMidi& out) { return openByName(out, name, "out"); });
}

std::unique_ptr<MidiInputPort> RtMidiSystem::openInput(unsigned index, MidiInputSink& sink) {
    const std::string name = inputName(index);
    if (name.empty())
        return nullptr;
    return makeInput(linkClient, sink, [&name](RtMidi& in) { return openByName(in, name, "in"); });
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::openVirtualOutput(const std::string& client,
                                                                const std::string& port) {
    return makeOutput(client, [&port](RtMidi& out) {
        out.openVirtualPort(port);
        return true;
    });
}

std::unique_ptr<MidiInputPort> RtMidiSystem::openVirtualInput(const std::string& client,
                                                              const std::string& port,
                                                              MidiInputSink& sink) {
    return makeInput(client, sink, [&port](RtMidi& in) {
        in.openVirtualPort(port);
        return true;
    });
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::makeOutput(const std::string& client,
                                                         const std::function<bool(RtMidi&)>& open) {
    if (chosen == Backend::None)
        return nullptr;
    try {
        auto errors = std::make_unique<ErrorSink>();
        auto out = std::make_unique<RtMidiOut>(apiOf(chosen), client);
        out->setErrorCallback(&ErrorSink::record, errors.get());
        if (!open(*out) || errors->failed) {
            error = errors->failed ? errors->text : "no such MIDI output";
            return nullptr;
        }
        return std::make_unique<RtOutputPort>(std::move(errors), std::move(out));
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}

std::unique_ptr<MidiInputPort> RtMidiSystem::makeInput(const std::string& client,
                                                       MidiInputSink& sink,
                                                       const std::function<bool(RtMidi&)>& open) {
    if (chosen == Backend::None)
        return nullptr;
    try {
        ErrorSink errors;
        auto in = std::make_unique<RtMidiIn>(apiOf(chosen), client);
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
