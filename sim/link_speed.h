#pragma once
// How long the loader's bytes and the board's messages take on the way, so that a simulated
// upload can take a realistic, visible time. Under the simulated clock that time is virtual and
// costs nothing; the default speed makes every message arrive at the next poll.

#include "boardload/link.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sim {

struct LinkSpeed {
    std::uint32_t bytesPerSecond = 0; // 0: no transmission time
    std::uint32_t latencyMicros = 0;  // added to every message
    // A MIDI cable: 31250 baud, ten bits a byte.
    static LinkSpeed midiCable() { return {3125, 1000}; }
    // A USB board's MIDI device: no transmission time, a millisecond's latency.
    static LinkSpeed usb() { return {0, 1000}; }
    // A serial line at its speed, ten bits a byte.
    static LinkSpeed serialLine(boardload::SerialSpeed speed) {
        return {speed == boardload::SerialSpeed::Baud115200 ? 11520u : 3840u, 0};
    }
};

// One direction of a link: messages travel one after the other, each taking its time.
class Wire {
public:
    // The delay after which a message of this size sent now has arrived.
    std::uint64_t send(std::uint64_t nowMicros, std::size_t bytes, const LinkSpeed& speed) {
        const std::uint64_t start = std::max(nowMicros, busyUntil);
        const std::uint64_t transmission =
            speed.bytesPerSecond == 0 ? 0 : bytes * 1'000'000ull / speed.bytesPerSecond;
        busyUntil = start + transmission;
        return busyUntil + speed.latencyMicros - nowMicros;
    }
    // Microseconds until what was sent has left.
    std::uint64_t drainIn(std::uint64_t nowMicros) const {
        return busyUntil > nowMicros ? busyUntil - nowMicros : 0;
    }

private:
    std::uint64_t busyUntil = 0;
};

} // namespace sim
