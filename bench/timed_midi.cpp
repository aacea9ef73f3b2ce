/*
 * Wraps the ports of another MIDI system, passing traffic through unchanged while noting its
 * times. Output reports each long message to handingOver on the sending thread, and Input reports
 * board answers to answerArrived on the system's input thread. The two meet in three atomics; the
 * sample vectors are each written by one thread alone. The ports refer back to the TimedMidi,
 * which has to outlive them.
 */
#include "bench/timed_midi.h"

#include "boardload/protocol.h"

#include <algorithm>

namespace bench {

namespace {

std::int64_t nanosNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               TimedMidi::Clock::now().time_since_epoch())
        .count();
}

// Eight bytes is the least that lets callers read bytes[7] once this has returned true.
bool hasBoardHeader(const std::uint8_t* bytes, std::size_t count) {
    return count >= 8 &&
           std::equal(boardload::SysExHeader.begin(), boardload::SysExHeader.end(), bytes);
}

// A DataPacket carries command 0 in the low bits of its address field and at least one word.
bool isDataPacket(const std::uint8_t* bytes, std::size_t count) {
    return hasBoardHeader(bytes, count) && count >= boardload::dataPacketBytes(1, false) &&
           (bytes[7] & 0x07) == 0;
}

bool isBoardAnswer(const std::uint8_t* bytes, std::size_t count) {
    return count == boardload::BoardAnswerBytes && hasBoardHeader(bytes, count) &&
           bytes[count - 1] == 0xF7;
}

} // namespace

class TimedMidi::Output final : public boardload::MidiOutputPort {
public:
    Output(TimedMidi& owner, std::unique_ptr<boardload::MidiOutputPort> port)
        : timed(owner), inner(std::move(port)) {}

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        // Noted first, since the answer may come in on the other thread before sendLong returns
        // and must find the hand-over time.
        timed.handingOver(bytes, count);
        return inner->sendLong(bytes, count);
    }
    bool sendShort(std::uint32_t packed) override { return inner->sendShort(packed); }

private:
    TimedMidi& timed;
    std::unique_ptr<boardload::MidiOutputPort> inner;
};

// Passes everything on to the link's ring and notes the moment an answer reaches it.
class TimedMidi::Input final : public boardload::MidiInputPort, private boardload::MidiInputSink {
public:
    Input(TimedMidi& owner, boardload::MidiInputSink& ring) : timed(owner), sink(ring) {}
    // Opened after construction, so that the system never calls a half-built sink.
    bool open(boardload::MidiSystem& system, unsigned index) {
        inner = system.openInput(index, *this);
        return inner != nullptr;
    }

private:
    void onShortMessage(std::uint32_t packed) override { sink.onShortMessage(packed); }
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        // Noted before the bytes are in the ring: once they are, the window's thread may take
        // them and send the next packet before this thread runs on.
        if (isBoardAnswer(bytes, count)) {
            timed.answerArrived();
        }
        sink.onLongMessage(bytes, count);
    }

    TimedMidi& timed;
    boardload::MidiInputSink& sink;
    std::unique_ptr<boardload::MidiInputPort> inner;
};

std::unique_ptr<boardload::MidiOutputPort> TimedMidi::openOutput(unsigned index) {
    auto port = inner.openOutput(index);
    if (!port) {
        return nullptr;
    }
    return std::make_unique<Output>(*this, std::move(port));
}

std::unique_ptr<boardload::MidiInputPort> TimedMidi::openInput(unsigned index,
                                                               boardload::MidiInputSink& sink) {
    // On the heap, because the system is handed this object's address as its sink and the address
    // must hold after the return.
    auto port = std::make_unique<Input>(*this, sink);
    if (!port->open(inner, index)) {
        return nullptr;
    }
    return port;
}

void TimedMidi::answerArrived() {
    const std::int64_t now = nanosNow();
    // Taking the time also clears it, so a second answer to the same packet adds no trip. Handed
    // over at 5000000 ns and answered at 5250000 ns gives 250 microseconds.
    if (const std::int64_t sent = packetHandedOver.exchange(0, std::memory_order_acquire)) {
        trips.push_back(static_cast<double>(now - sent) / 1000.0);
    }
    // Written before the release increment of arrivals, so a sender that sees the new count also
    // sees this time.
    lastArrival.store(now, std::memory_order_relaxed);
    arrivals.fetch_add(1, std::memory_order_release);
}

void TimedMidi::handingOver(const std::uint8_t* bytes, std::size_t count) {
    const std::int64_t now = nanosNow();
    const std::uint64_t arrived = arrivals.load(std::memory_order_acquire);
    if (!isDataPacket(bytes, count)) {
        lastSentWasDataPacket = false;
        // Keeps the answer to another kind of message from being timed as a data packet's.
        packetHandedOver.store(0, std::memory_order_release);
        return;
    }
    packetHandedOver.store(now, std::memory_order_release);
    // Needs a data packet just before this one and an answer since then: three packets, each
    // answered before the next, give two samples, and a packet repeated without an answer gives
    // none.
    if (lastSentWasDataPacket && arrived != arrivalsAtLastPacket) {
        samples.push_back(static_cast<double>(now - lastArrival.load(std::memory_order_relaxed)) /
                          1000.0);
    }
    if (!firstPacket) {
        firstPacket = Clock::now();
    }
    lastSentWasDataPacket = true;
    arrivalsAtLastPacket = arrived;
    ++packetsSent;
}

double TimedMidi::dataPhaseSeconds() const {
    if (!firstPacket) {
        return 0;
    }
    // lastArrival counts nanoseconds on the same clock, so the start is brought to that unit
    // before the subtraction.
    const auto first =
        std::chrono::duration_cast<std::chrono::nanoseconds>(firstPacket->time_since_epoch());
    return static_cast<double>(lastArrival.load(std::memory_order_acquire) - first.count()) / 1e9;
}

} // namespace bench
