/*
 * Picks the planned answer to a packet: the first fault that still covers this sending wins over
 * nackEveryPacket.
 */
#include "sim/fault_plan.h"

namespace sim {

std::optional<Reply> FaultPlan::packetReply(unsigned packet, unsigned sending) const {
    for (const PacketFault& fault : packetFaults) {
        if (fault.packet == packet && sending <= fault.times) {
            return fault.reply;
        }
    }
    if (nackEveryPacket) {
        return Reply::withStatus(Reply::StatusNack);
    }
    return std::nullopt;
}

} // namespace sim
