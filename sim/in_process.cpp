/*
 * Carries bytes between the loader's port objects and the board's connection as timed events on
 * the Timeline. Each direction of a link has its own Wire, which turns a message's size and the
 * link speed into a delay; the event queued for that delay then hands the bytes over. MIDI
 * messages for the loader go straight to the sink of the open input, while serial bytes collect in
 * a queue until the loader reads them. Whether a port is still open or plugged in is checked on
 * arrival, not only on sending.
 */
#include "sim/in_process.h"

namespace sim {

using boardload::LinkKind;

// ---- MIDI ------------------------------------------------------------------------------------

class InProcessMidi::OutputPort final : public boardload::MidiOutputPort {
public:
    OutputPort(InProcessMidi& system, bool toBoard)
        : midi(system), leadsToBoard(toBoard), generation(system.plugGeneration) {}

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        return send({bytes, bytes + count});
    }
    bool sendShort(std::uint32_t packed) override {
        const auto status = static_cast<std::uint8_t>(packed & 0xFF);
        // The length for this status byte decides how many packed bytes are sent; 0 means there is
        // no short message to send.
        const std::size_t length = boardload::shortMessageLength(status);
        if (length == 0) {
            return false;
        }
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < length; ++i) {
            // The lowest byte goes first: with a length of 3, 0x7F3C90 is sent as 90 3C 7F.
            bytes.push_back(static_cast<std::uint8_t>((packed >> (8 * i)) & 0xFF));
        }
        return send(std::move(bytes));
    }

private:
    // A port to the board dies with the plug it was opened on.
    bool send(std::vector<std::uint8_t> bytes) {
        if (!leadsToBoard) {
            // The other listed devices have nothing behind them, so sending to them succeeds and
            // the bytes vanish.
            return true;
        }
        // A port opened at generation 0 stays dead after an unplug and replug: the count is then 1
        // and never goes back.
        return generation == midi.plugGeneration && midi.sendToBoard(std::move(bytes));
    }

    InProcessMidi& midi;
    bool leadsToBoard;
    unsigned generation;
};

class InProcessMidi::InputPort final : public boardload::MidiInputPort {
public:
    InputPort(InProcessMidi& system, boardload::MidiInputSink* boardSink)
        : midi(system), mine(boardSink), generation(system.plugGeneration) {
        // Null for a device other than the board's; such a port must neither take over nor later
        // clear the shared sink.
        if (mine != nullptr) {
            midi.sink = mine;
        }
    }
    ~InputPort() override {
        // After an unplug the device may have been opened anew by someone else.
        if (mine != nullptr && generation == midi.plugGeneration) {
            midi.sink = nullptr;
        }
    }

private:
    InProcessMidi& midi;
    boardload::MidiInputSink* mine;
    unsigned generation;
};

// The connection is given towardsLoader by reference; that member is declared before it and so is
// constructed first.
InProcessMidi::InProcessMidi(SimBoard& board, Timeline& boardTimeline, LinkSpeed speed)
    : timeline(boardTimeline), linkSpeed(speed), connection(board, towardsLoader, LinkKind::Midi) {}

InProcessMidi::~InProcessMidi() = default;

void InProcessMidi::setPluggedIn(bool plugged) {
    // Only the change from plugged to unplugged counts; repeating the same state leaves open ports
    // working. Clearing the sink lets the input be opened anew after replugging, even while the
    // dead port object still exists.
    if (pluggedIn && !plugged) {
        ++plugGeneration;
        sink = nullptr;
    }
    pluggedIn = plugged;
}

std::vector<std::string> InProcessMidi::names(const std::vector<std::string>& others) const {
    std::vector<std::string> all;
    if (pluggedIn) {
        // The board's device comes first while plugged in. Unplugged, it is left out and the
        // others move down by one, so index 0 is then the first of them.
        all.emplace_back(BoardDeviceName);
    }
    all.insert(all.end(), others.begin(), others.end());
    return all;
}

unsigned InProcessMidi::outputCount() {
    return static_cast<unsigned>(names(otherOutputs).size());
}
unsigned InProcessMidi::inputCount() {
    return static_cast<unsigned>(names(otherInputs).size());
}

std::string InProcessMidi::outputName(unsigned index) {
    const auto all = names(otherOutputs);
    return index < all.size() ? all[index] : std::string();
}

std::string InProcessMidi::inputName(unsigned index) {
    const auto all = names(otherInputs);
    return index < all.size() ? all[index] : std::string();
}

std::unique_ptr<boardload::MidiOutputPort> InProcessMidi::openOutput(unsigned index) {
    if (index >= outputCount()) {
        return nullptr;
    }
    // Index 0 alone does not identify the board, since it names another device while the board is
    // unplugged.
    return std::make_unique<OutputPort>(*this, pluggedIn && index == 0);
}

std::unique_ptr<boardload::MidiInputPort> InProcessMidi::openInput(unsigned index,
                                                                   boardload::MidiInputSink& in) {
    if (index >= inputCount()) {
        return nullptr;
    }
    const bool boardDevice = pluggedIn && index == 0;
    if (boardDevice && sink != nullptr) {
        return nullptr; // a MIDI input is opened by one client at a time
    }
    return std::make_unique<InputPort>(*this, boardDevice ? &in : nullptr);
}

bool InProcessMidi::sendToBoard(std::vector<std::uint8_t> bytes) {
    if (!pluggedIn) {
        return false;
    }
    const std::uint64_t delay = toBoard.send(timeline.nowMicros(), bytes.size(), linkSpeed);
    // The plug is checked again on arrival because it may have been pulled while the bytes were on
    // their way. The event owns its copy of the message.
    timeline.after(delay, scope.guard([this, message = std::move(bytes)] {
        if (pluggedIn) {
            connection.receive(message.data(), message.size());
        }
    }));
    return true;
}

void InProcessMidi::TowardsLoader::send(std::vector<std::uint8_t> message) {
    const std::uint64_t delay =
        midi.fromBoard.send(midi.timeline.nowMicros(), message.size(), midi.linkSpeed);
    midi.timeline.after(
        delay, midi.scope.guard([this, bytes = std::move(message)] { midi.deliver(bytes); }));
}

void InProcessMidi::deliver(const std::vector<std::uint8_t>& message) {
    if (sink == nullptr || !pluggedIn || message.empty()) {
        return; // nobody listens: the bytes are gone, as on a real cable
    }
    if (message[0] == 0xF0) {
        sink->onLongMessage(message.data(), message.size());
        return;
    }
    std::uint32_t packed = 0;
    // Reverses the packing of sendShort: 90 3C 7F becomes 0x7F3C90. Bytes past the fourth do not
    // fit in the 32-bit word and are dropped.
    for (std::size_t i = 0; i < message.size() && i < 4; ++i) {
        packed |= std::uint32_t{message[i]} << (8 * i);
    }
    sink->onShortMessage(packed);
}

// ---- Serial ----------------------------------------------------------------------------------

class InProcessSerial::Port final : public boardload::SerialPort {
public:
    explicit Port(InProcessSerial& system) : serial(system) {
        serial.portOpen = true;
        serial.received.clear();
    }
    ~Port() override {
        // Lets the written bytes leave the line before the port counts as closed; from then on
        // arriving answers are discarded.
        drain();
        serial.portOpen = false;
        serial.received.clear();
        // After the bytes still on their way, like the line going quiet.
        serial.timeline.after(
            0, serial.scope.guard([&system = serial] { system.connection.loaderClosed(); }));
    }

    bool configure(boardload::SerialSpeed lineSpeed) override {
        serial.speed = lineSpeed;
        return true;
    }

    // Never waits: it takes what has arrived, up to count, and an empty queue gives true with got
    // at 0.
    bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) override {
        got = 0;
        while (got < count && !serial.received.empty()) {
            destination[got++] = serial.received.front();
            serial.received.pop_front();
        }
        return true;
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        const std::uint64_t delay =
            serial.toBoard.send(serial.timeline.nowMicros(), count, serial.pace());
        // The event refers to the system and not to this port, which may be closed before the
        // bytes arrive. The speed is captured now, so a later configure does not change the speed
        // at which these bytes are received.
        serial.timeline.after(
            delay, serial.scope.guard([&system = serial,
                                       message = std::vector<std::uint8_t>(bytes, bytes + count),
                                       lineSpeed = serial.speed] {
                system.connection.receive(message.data(), message.size(), lineSpeed);
            }));
        return true;
    }

    void drain() override {
        // At 38400 baud 384 bytes need 384 * 1000000 / 3840 = 100000 microseconds, so a drain
        // right after writing them to an idle line idles that long. Without pacing nothing is left
        // and it returns at once.
        if (const std::uint64_t left = serial.toBoard.drainIn(serial.timeline.nowMicros())) {
            serial.timeline.idle(left);
        }
    }

private:
    InProcessSerial& serial;
};

InProcessSerial::InProcessSerial(SimBoard& board, Timeline& boardTimeline, unsigned portNumber,
                                 bool paceAtLineRate)
    : timeline(boardTimeline), number(portNumber), paced(paceAtLineRate),
      connection(board, towardsLoader, LinkKind::Serial) {}

InProcessSerial::~InProcessSerial() = default;

std::unique_ptr<boardload::SerialPort> InProcessSerial::open(unsigned portNumber) {
    // One port at a time: the Port constructor sets portOpen and its destructor clears it.
    if (portNumber != number || portOpen) {
        return nullptr;
    }
    return std::make_unique<Port>(*this);
}

LinkSpeed InProcessSerial::pace() const {
    return paced ? LinkSpeed::serialLine(speed) : LinkSpeed{};
}

void InProcessSerial::TowardsLoader::send(std::vector<std::uint8_t> message) {
    const std::uint64_t delay =
        serial.fromBoard.send(serial.timeline.nowMicros(), message.size(), serial.pace());
    serial.timeline.after(delay, serial.scope.guard([this, bytes = std::move(message)] {
        // Bytes that arrive while no port is open are lost rather than kept for the next one.
        if (serial.portOpen) {
            serial.received.insert(serial.received.end(), bytes.begin(), bytes.end());
        }
    }));
}

} // namespace sim
