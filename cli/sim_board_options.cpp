#include "cli/sim_board_options.h"

#include "boardload/protocol.h"
#include "cli/option_checks.h"
#include "sim/board_words.h"

#include <cstdlib>
#include <limits>

namespace tonquill {

namespace {

// A number in the base (0: decimal or 0x-prefixed hexadecimal) that fits the limit.
bool parseNumber(const std::string& text, unsigned long limit, unsigned long& value, int base = 0) {
    // strtoul itself accepts a sign and turns a negative number into a large unsigned one, so
    // signed text is refused before it gets there.
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return false;
    }
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, base);
    // The whole text must be used up: "12x" stops at the x and fails, and text without a digit
    // stops at its first character. value is overwritten even when the answer is false.
    return *end == 0 && value <= limit;
}

// "K" or "K:VALUE", with K from 1.
bool parsePair(const std::string& text, unsigned long& first, unsigned long& second,
               bool secondRequired, int secondBase) {
    const auto colon = text.find(':');
    // Without a colon second is left alone, so the caller's starting value serves as the default.
    // "3:" fails, because the empty part after the colon is no number.
    if (colon == std::string::npos) {
        return !secondRequired && parseNumber(text, 0xFFFFFFFF, first) && first > 0;
    }
    return parseNumber(text.substr(0, colon), 0xFFFFFFFF, first) && first > 0 &&
           parseNumber(text.substr(colon + 1), 0xFFFFFFFF, second, secondBase);
}

} // namespace

void SimBoardOptions::addTo(CLI::App& command) {
    constexpr long long UnsignedMax = std::numeric_limits<unsigned>::max();
    // Packets count from 1.
    const CLI::Validator packetNumber = integerIn(1, UnsignedMax);
    const CLI::Validator milliseconds = integerIn(0, UnsignedMax);
    command.add_option("--code", codeText, "Board code, e.g. 0x87 (flash, 128-word packets)")
        ->type_name("X");
    command.add_option("--device", device, "Device number")
        ->type_name("N")
        ->check(integerIn(0, 127));
    command.add_option("--model", model, "Model number")->type_name("N")->check(integerIn(0, 127));
    command.add_option("--version", version, "Firmware version, four characters like 1.05")
        ->type_name("V");
    command.add_flag("--short-packets", shortPackets,
                     "Take short data packets (no board fields, no checksum), answer none");
    command.add_flag("--baud-swap", baudSwap,
                     "On serial, agree to the speed change (FC) and go on at 115200 baud");
    command.add_option("--erase-ms", eraseMillis, "Erase time per flash sector in ms")
        ->type_name("MS")
        ->check(milliseconds);
    command
        .add_option("--restart-ms", restartMillis,
                    "Silence in ms while new firmware starts (and after a reboot request)")
        ->type_name("MS")
        ->check(milliseconds);
    command
        .add_option("--firmware-address", firmwareAddress,
                    "Word address of the firmware image (default 0x4000000 for devices 24 "
                    "and 25, else 0)")
        ->type_name("ADDRESS");
    const char* faults = "Faults";
    command.add_option("--nack-packet", nackPackets, "NACK packet K (of each transfer) M times")
        ->type_name("K[:M]")
        ->group(faults);
    command.add_flag("--nack-every", nackEvery, "NACK every packet")->group(faults);
    command.add_option("--abort-packet", abortPackets, "Answer status 07 (abort) to packet K")
        ->type_name("K")
        ->check(packetNumber)
        ->group(faults);
    command.add_flag("--abort-erase", abortErase, "Answer status 07 to the erase command")
        ->group(faults);
    command
        .add_option("--status-packet", statusPackets,
                    "Answer another status (hex, e.g. 08) to packet K")
        ->type_name("K:XX")
        ->group(faults);
    command.add_option("--silent-packet", silentPackets, "Give no answer to packet K")
        ->type_name("K")
        ->check(packetNumber)
        ->group(faults);
    command
        .add_flag("--foreign-answers", foreignAnswers,
                  "Send an answer for another board before every answer")
        ->group(faults);
    command
        .add_flag("--stray-realtime", strayRealTime,
                  "Send real-time bytes (FE, F8) before every answer")
        ->group(faults);
    command.add_option("--slow-erase", slowEraseMillis, "Add this many ms to every erasure")
        ->type_name("MS")
        ->check(milliseconds)
        ->group(faults);
    command.add_flag("--no-identity", noIdentity, "Never answer the identity request")
        ->group(faults);
    command
        .add_option("--identity-replies", identityReplies,
                    "Answer only the first N identity requests (the detection's, say), then none")
        ->type_name("N")
        ->check(integerIn(0, UnsignedMax))
        ->group(faults);
}

bool SimBoardOptions::build(sim::BoardConfig& config, sim::FaultPlan& faults,
                            std::string& error) const {
    // True, with the error said, when the core refused the option's value.
    const auto refused = [&error](const char* option, const std::string& why) {
        if (!why.empty()) {
            error = std::string(option) + ": " + why;
        }
        return !why.empty();
    };
    if (!codeText.empty() && refused("--code", sim::readBoardCode(codeText, config.code))) {
        return false;
    }
    config.device = static_cast<std::uint8_t>(device);
    config.model = static_cast<std::uint8_t>(model);
    if (refused("--version", sim::readVersion(version, config.version))) {
        return false;
    }
    config.shortPacketForm = shortPackets;
    config.answersBaudSwap = baudSwap;
    config.eraseMillisPerSector = eraseMillis;
    config.restartMillis = restartMillis;
    if (!firmwareAddress.empty()) {
        std::uint32_t address = 0;
        if (refused("--firmware-address", sim::readWordAddress(firmwareAddress, address))) {
            return false;
        }
        config.firmwareAddress = address;
    }

    for (const std::string& text : nackPackets) {
        unsigned long packet = 0;
        unsigned long times = 1;
        if (!parsePair(text, packet, times, false, 10) || times == 0) {
            error = "--nack-packet: \"" + text + "\" is not K or K:M with K, M from 1";
            return false;
        }
        faults.packetFaults.push_back({static_cast<unsigned>(packet),
                                       sim::Reply::withStatus(boardload::StatusNack),
                                       static_cast<unsigned>(times)});
    }
    for (const std::string& text : statusPackets) {
        unsigned long packet = 0;
        unsigned long status = 0;
        if (!parsePair(text, packet, status, true, 16) || status > 0x7F) {
            error = "--status-packet: \"" + text + "\" is not K:XX with a status up to 7F";
            return false;
        }
        faults.packetFaults.push_back({static_cast<unsigned>(packet),
                                       sim::Reply::withStatus(static_cast<std::uint8_t>(status)),
                                       1});
    }
    for (const unsigned packet : abortPackets) {
        faults.packetFaults.push_back({packet, sim::Reply::withStatus(boardload::StatusAbort), 1});
    }
    for (const unsigned packet : silentPackets) {
        faults.packetFaults.push_back({packet, sim::Reply::silence(), 1});
    }
    faults.nackEveryPacket = nackEvery;
    if (abortErase) {
        faults.eraseReply = sim::Reply::withStatus(boardload::StatusAbort);
    }
    faults.foreignAnswerFirst = foreignAnswers;
    faults.strayRealTime = strayRealTime;
    faults.slowEraseMillis = slowEraseMillis;
    faults.noIdentityReply = noIdentity;
    faults.identityReplies = identityReplies;
    return true;
}

} // namespace tonquill
