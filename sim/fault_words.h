#pragma once
// A fault plan written as words, as a page's address can carry it (?sim&faults=nack-every): the
// fault options of `tonquill sim` without their dashes, joined by commas, those with a packet
// number as NAME=K. The flags: nack-every, abort-erase, no-identity, foreign-answers,
// stray-realtime; with a number: nack-packet, abort-packet, silent-packet.

#include "sim/fault_plan.h"

#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct FaultWordsReading {
    std::optional<FaultPlan> plan;
    std::string error; // the word that is not one of them, when plan is empty
};

// The empty text is the plan without faults.
FaultWordsReading readFaultWords(std::string_view words);

} // namespace sim
