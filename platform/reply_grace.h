#pragma once
// How long a link's output may hold its JACK cycle for the loader's next message, once the
// link's input has delivered an answer in that cycle: long enough for a window's reaction,
// short enough to leave the cycle to the other clients (an eighth of it, 100 us at most).

#include <chrono>
#include <cstdint>

namespace platform::jack {

constexpr std::chrono::microseconds MaxReplyGrace{100};

constexpr std::chrono::nanoseconds replyGrace(std::uint32_t periodFrames,
                                              std::uint32_t sampleRate) {
    if (sampleRate == 0) {
        return std::chrono::nanoseconds{0};
    }
    const std::chrono::nanoseconds eighth{std::uint64_t{periodFrames} * 1'000'000'000 /
                                          (8 * std::uint64_t{sampleRate})};
    return eighth < MaxReplyGrace ? eighth : std::chrono::nanoseconds{MaxReplyGrace};
}

} // namespace platform::jack
