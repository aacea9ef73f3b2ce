/*
 * Turns comma-separated words into a FaultPlan. readFaultWords starts from a plan without faults
 * and hands each word to applyWord, which changes that one plan in place, so the effects of
 * several words add up. The first refused word ends the reading, and the result then carries that
 * word instead of a half-filled plan.
 */
#include "sim/fault_words.h"

#include "sim/comma_words.h"

#include <charconv>

namespace sim {

namespace {

// A packet number from 1.
std::optional<unsigned> packetNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "3x" parses as 3 but leaves end
    // short of the text. Overflow sets error, and 0 is refused because packets count from 1.
    if (error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

// False for a word that names no fault.
bool applyWord(std::string_view word, FaultPlan& plan) {
    if (word == "nack-every") {
        plan.nackEveryPacket = true;
    } else if (word == "abort-erase") {
        plan.eraseReply = Reply::withStatus(Reply::StatusAbort);
    } else if (word == "no-identity") {
        plan.noIdentityReply = true;
    } else if (word == "foreign-answers") {
        plan.foreignAnswerFirst = true;
    } else if (word == "stray-realtime") {
        plan.strayRealTime = true;
    } else {
        const auto equals = word.find('=');
        // Without '=' equals is npos, so name is the whole word and packet stays empty.
        const std::string_view name = word.substr(0, equals);
        const std::optional<unsigned> packet =
            equals == std::string_view::npos ? std::nullopt : packetNumber(word.substr(equals + 1));
        if (!packet) {
            return false;
        }
        if (name == "nack-packet") {
            plan.packetFaults.push_back({*packet, Reply::withStatus(Reply::StatusNack), 1});
        } else if (name == "abort-packet") {
            plan.packetFaults.push_back({*packet, Reply::withStatus(Reply::StatusAbort), 1});
        } else if (name == "silent-packet") {
            plan.packetFaults.push_back({*packet, Reply::silence(), 1});
        } else {
            // A flag given a number, such as nack-every=2, ends up here too.
            return false;
        }
    }
    return true;
}

} // namespace

FaultWordsReading readFaultWords(std::string_view words) {
    FaultPlan plan;
    for (const std::string_view word : commaWords(words)) {
        if (!applyWord(word, plan)) {
            return {std::nullopt, std::string(word)};
        }
    }
    return {plan, {}};
}

} // namespace sim
