#include "sim/virtual_midi.h"

namespace sim {

VirtualMidiPorts::VirtualMidiPorts(SimBoard& board, EventLoop& eventLoop)
    : loop(eventLoop), connection(board, *this, boardload::LinkKind::Midi), midi("Tonquill Sim") {}

VirtualMidiPorts::~VirtualMidiPorts() {
    // No input callback runs once the input port is gone.
    input.reset();
}

VirtualPortNames VirtualPortNames::sharing(const std::string& name) {
    return {name + " in", name, name + " out", name};
}

std::unique_ptr<VirtualMidiPorts> VirtualMidiPorts::open(SimBoard& board, EventLoop& loop,
                                                         const VirtualPortNames& names,
                                                         std::string& error) {
    std::unique_ptr<VirtualMidiPorts> ports(new VirtualMidiPorts(board, loop));
    if (ports->midi.backend() == platform::RtMidiSystem::Backend::None) {
        error = "no MIDI system: neither an ALSA sequencer nor a running JACK server";
        return nullptr;
    }
    // The loader sends to the board's input and listens to its output.
    ports->output = ports->midi.openVirtualOutput(names.sendClient, names.sendPort);
    if (ports->output) {
        ports->input = ports->midi.openVirtualInput(names.receiveClient, names.receivePort, *ports);
    }
    if (!ports->output || !ports->input) {
        error = "cannot make the MIDI ports: " + ports->midi.lastError();
        return nullptr;
    }
    return ports;
}

std::string VirtualMidiPorts::systemName() const {
    return midi.backend() == platform::RtMidiSystem::Backend::Alsa ? "ALSA" : "JACK";
}

void VirtualMidiPorts::onShortMessage(std::uint32_t packed) {
    const std::size_t length =
        boardload::shortMessageLength(static_cast<std::uint8_t>(packed & 0xFF));
    std::vector<std::uint8_t> bytes;
    // The first byte lies lowest: 0x7F3C90 with a length of 3 gives 90 3C 7F.
    for (std::size_t i = 0; i < length; ++i) {
        bytes.push_back(static_cast<std::uint8_t>((packed >> (8 * i)) & 0xFF));
    }
    hand(std::move(bytes));
}

void VirtualMidiPorts::onLongMessage(const std::uint8_t* bytes, std::size_t count) {
    // Copied, because the bytes are used later on the loop, after this call has returned.
    hand(std::vector<std::uint8_t>(bytes, bytes + count));
}

void VirtualMidiPorts::hand(std::vector<std::uint8_t> bytes) {
    // The guard drops messages still waiting in the loop once the ports are destroyed; without it
    // the captured `this` would dangle.
    loop.post(scope.guard([this, message = std::move(bytes)] {
        connection.receive(message.data(), message.size());
    }));
}

void VirtualMidiPorts::send(std::vector<std::uint8_t> message) {
    // The status byte is read next, so an empty message has to stop here.
    if (message.empty()) {
        return;
    }
    if (message[0] == 0xF0) {
        output->sendLong(message.data(), message.size());
        return;
    }
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < message.size() && i < 4; ++i) {
        // The inverse of onShortMessage(): 90 3C 7F becomes 0x7F3C90.
        packed |= std::uint32_t{message[i]} << (8 * i);
    }
    output->sendShort(packed);
}

} // namespace sim
