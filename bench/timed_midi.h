#pragma once
// A MidiSystem that sits between the loader and the real one and notes, on a steady clock, when
// each board answer reaches the link's input ring and when each data packet is handed over to
// the system. The loader's turnaround is the time from an answer to a data packet until the
// next data packet goes out; nothing in the core is timed.

#include "boardload/link.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class TimedMidi final : public boardload::MidiSystem {
public:
    using Clock = std::chrono::steady_clock;

    // Room for the turnarounds of a 32 MiB file, so that noting one never allocates.
    explicit TimedMidi(boardload::MidiSystem& system) : inner(system) {
        samples.reserve(1 << 17);
        trips.reserve(1 << 17);
    }

    unsigned outputCount() override { return inner.outputCount(); }
    unsigned inputCount() override { return inner.inputCount(); }
    std::string outputName(unsigned index) override { return inner.outputName(index); }
    std::string inputName(unsigned index) override { return inner.inputName(index); }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override;
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override;

    // Microseconds from an answer to a data packet until the next data packet was handed over,
    // one for each data packet that followed such an answer (a packet sent again after a NACK
    // included).
    const std::vector<double>& turnarounds() const { return samples; }
    // Microseconds from a data packet's hand-over until its answer reached the ring: the link's
    // and the board's share. Read once the link is closed.
    const std::vector<double>& roundTrips() const { return trips; }
    std::size_t dataPackets() const { return packetsSent; }
    // From the first data packet to the last answer that arrived; zero before any packet.
    double dataPhaseSeconds() const;

private:
    class Output;
    class Input;

    // On the system's input thread.
    void answerArrived();
    // On the window's thread, before the packet goes to the system.
    void handingOver(const std::uint8_t* bytes, std::size_t count);

    boardload::MidiSystem& inner;
    std::atomic<std::int64_t> lastArrival{0}; // nanoseconds on Clock
    std::atomic<std::uint64_t> arrivals{0};
    std::atomic<std::int64_t> packetHandedOver{0}; // nanoseconds; 0 after any other message
    std::uint64_t arrivalsAtLastPacket = 0;
    bool lastSentWasDataPacket = false;
    std::optional<Clock::time_point> firstPacket;
    std::size_t packetsSent = 0;
    std::vector<double> samples;
    std::vector<double> trips; // written on the input thread
};

} // namespace bench
