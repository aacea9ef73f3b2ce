#include "virtual_midi.h"

#include <RtMidi.h>
#include <unistd.h>

namespace sim {

struct VirtualMidiPorts::Ports {
    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;
};

VirtualMidiPorts::VirtualMidiPorts(SimBoard& board, EventLoop& eventLoop)
    : loop(eventLoop), connection(board, *this, boardload::LinkKind::Midi) {}

VirtualMidiPorts::~VirtualMidiPorts() {
    if (ports && ports->in) {
        // No input callback runs once the port is closed.
        ports->in->closePort();
    }
}

std::unique_ptr<VirtualMidiPorts> VirtualMidiPorts::open(SimBoard& board, EventLoop& loop,
                                                         const std::string& name,
                                                         std::string& error) {
    std::unique_ptr<VirtualMidiPorts> midi(new VirtualMidiPorts(board, loop));
    error.clear();
    for (const RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        // Without the sequencer device, ALSA would only fail noisily.
        if (api == RtMidi::LINUX_ALSA && ::access("/dev/snd/seq", R_OK | W_OK) != 0) {
            error = "ALSA: no sequencer";
            continue;
        }
        try {
            auto made = std::make_unique<Ports>();
            // The loader sends to the board's input and listens to its output.
            made->in = std::make_unique<RtMidiIn>(api, name + " in", 1024);
            made->in->ignoreTypes(false, false, false);
            made->in->setCallback(&VirtualMidiPorts::onInput, midi.get());
            made->in->openVirtualPort(name);
            made->out = std::make_unique<RtMidiOut>(api, name + " out");
            made->out->openVirtualPort(name);
            midi->ports = std::move(made);
            midi->apiName = api == RtMidi::LINUX_ALSA ? "ALSA" : "JACK";
            return midi;
        } catch (const RtMidiError& failure) {
            error += (error.empty() ? "" : "; ") + RtMidi::getApiDisplayName(api) + ": " +
                     failure.getMessage();
        }
    }
    return nullptr;
}

void VirtualMidiPorts::onInput(double, std::vector<unsigned char>* message, void* self) {
    auto* midi = static_cast<VirtualMidiPorts*>(self);
    midi->loop.post(midi->scope.guard(
        [midi, bytes = std::vector<std::uint8_t>(message->begin(), message->end())] {
            midi->connection.receive(bytes.data(), bytes.size());
        }));
}

void VirtualMidiPorts::send(std::vector<std::uint8_t> message) {
    try {
        ports->out->sendMessage(&message);
    } catch (const RtMidiError&) {
        // A message the system refuses is lost, as on a cable.
    }
}

} // namespace sim
