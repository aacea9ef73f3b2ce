#pragma once
// What the simulated board does wrong on purpose, so that every failure the loader must handle
// can be produced on demand. Packets are counted from 1 within one transfer (an identity request
// or an erase command starts a new one); a packet sent again after a NACK keeps its number.

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// The board's answer to one sending of a command or packet.
struct Reply {
    enum class Kind { Status, Silent };
    Kind kind = Kind::Status;
    std::uint8_t status = StatusAck;

    static constexpr std::uint8_t StatusAck = 0x05;
    static constexpr std::uint8_t StatusNack = 0x06;
    static constexpr std::uint8_t StatusAbort = 0x07;

    static Reply withStatus(std::uint8_t value) { return {Kind::Status, value}; }
    static Reply silence() { return {Kind::Silent, 0}; }
    bool operator==(const Reply&) const = default;
};

struct PacketFault {
    unsigned packet = 1; // which packet of the transfer
    Reply reply{};       // given instead of ACK
    unsigned times = 1;  // to this many sendings of it; later sendings are judged normally
};

struct FaultPlan {
    std::vector<PacketFault> packetFaults{};
    bool nackEveryPacket = false;
    // Given to the erase command instead of ACK once the erasure is done (07: abort).
    std::optional<Reply> eraseReply{};
    // Added to the erasure time.
    std::uint32_t slowEraseMillis = 0;
    // Every answer is preceded by the same answer for another board (other code, device, model).
    bool foreignAnswerFirst = false;
    // Real-time bytes (active sensing, timing clock) come before every answer and reply.
    bool strayRealTime = false;
    bool noIdentityReply = false;
    // Identity requests answered before the board stops answering them: one lets the loader's
    // detection find the board and leaves its transfer waiting for the identity.
    std::optional<unsigned> identityReplies{};

    // The reply to the given sending (1, 2, ...) of the given packet, when the plan decides it.
    std::optional<Reply> packetReply(unsigned packet, unsigned sending) const;
};

} // namespace sim
