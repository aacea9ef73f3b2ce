/*
 * Predicts from a scenario how an upload ends, without running a loader or a board. expect first
 * fills in the memory type, packet size and word count, which the later stages read, then goes
 * through empty file, missing identity, erase and packets in that order. The first stage that
 * fails sets the ending and the result text and stops the rest. Elapsed times cannot be predicted,
 * so result texts carry a mark in their place, which matchesResult accepts as any elapsed time.
 */
#include "tests/soak/expectation.h"

#include "boardload/flashmap.h"
#include "boardload/protocol.h"
#include "boardload/text_format.h"

namespace soak {

namespace {

using boardload::format;

// The first sending plus 20 repeats.
constexpr unsigned maxSendings = 21;

bool isRamCode(std::uint8_t code) {
    return code == 0 || code == 1;
}

// The mark is a single nonzero character, so the text can later pass through format as a %s
// argument unchanged.
std::string withElapsed(const char* pattern) {
    std::string text = pattern;
    for (std::size_t at = text.find("%T"); at != std::string::npos; at = text.find("%T")) {
        text.replace(at, 2, 1, ElapsedMark);
    }
    return text;
}

// With erases, "Elapsed time" becomes "Elapsed time <elapsed> (erased <elapsed>)", as readable
// would show it.
std::string timeLine(const char* head, bool erases) {
    return withElapsed(erases ? "%T (erased %T)" : "%T").insert(0, std::string(head) + " ");
}

std::string nackLine(unsigned attempts) {
    return attempts > 1 ? format("\nNACK received %u consecutively !", attempts) : std::string();
}

// Joins bytes low byte first: 34 12 CD gives 0x1234 and 0xFFCD. With full packets the count is
// rounded up, so 5 words in packets of 4 become 8, while an exact multiple stays as it is. The
// zero check guards the division.
std::vector<std::uint16_t> paddedWords(const Bytes& bytes, std::uint32_t packetSize,
                                       bool fullPackets) {
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint16_t high = i + 1 < bytes.size() ? bytes[i + 1] : 0xFF;
        words.push_back(static_cast<std::uint16_t>(bytes[i] | high << 8));
    }
    if (fullPackets && packetSize != 0) {
        words.resize((words.size() + packetSize - 1) / packetSize * packetSize, 0xFFFF);
    }
    return words;
}

// The reason the result line gives for the packet answer that ended the transfer.
std::string packetFailureReason(const PacketSending& last, boardload::LinkKind link) {
    // Tested before the status, because the last permitted sending gives this text whether it was
    // refused, unanswered or even accepted.
    if (last.sending == maxSendings) {
        return "! Error encountered during process !";
    }
    if (!last.status) {
        return "! Timeout encountered !";
    }
    switch (*last.status) {
    case sim::Reply::StatusAbort:
        return "Board aborts operation !";
    default:
        // A status the protocol does not know: remembered on MIDI, dropped on serial.
        return link == boardload::LinkKind::Midi ? "Unknown SYX received !"
                                                 : "! Timeout encountered !";
    }
}

// The board answers once it has erased the sectors (and the fault plan's extra time); the loader
// hears that only within its erase wait, and sends the command again on NACK, 21 times at most.
void expectErase(const Scenario& scenario, Expectation& expected) {
    expected.sectors =
        boardload::sectorsTouched(expected.words, expected.base, boardload::MemoryTypeFlash);
    // One sector gives 3000 and a wait of 0 + 2 * 3000 = 6000 ms; 17 sectors, without the extra
    // 2000, give 16000 + 2 * 17000 = 50000 ms. The subtraction needs at least one sector.
    std::uint32_t longest = expected.sectors * 1000 + (expected.sectors <= 16 ? 2000 : 0);
    expected.eraseWaitMs = (expected.sectors - 1) * 1000 + 2 * longest;
    const sim::Reply reply =
        scenario.faults.eraseReply.value_or(sim::Reply::withStatus(sim::Reply::StatusAck));
    // Widened before multiplying, so a large sector count times a slow erase does not wrap at 32
    // bits.
    const std::uint64_t eraseMs =
        std::uint64_t{expected.sectors} * scenario.board.eraseMillisPerSector +
        scenario.faults.slowEraseMillis;
    // An answer due exactly when the wait ends counts as not heard.
    const bool heard = reply.kind == sim::Reply::Kind::Status && eraseMs < expected.eraseWaitMs;
    // The plan holds one erase reply for all sendings, so a NACK repeats until the limit; silence,
    // a late answer or another status ends after one.
    expected.eraseSendings = heard && reply.status == sim::Reply::StatusNack ? maxSendings : 1;
    if (!heard || reply.status != sim::Reply::StatusAck) {
        expected.ending = Ending::EraseFailed;
        expected.result = scenario.file.name +
                          "\nTrouble in Flash erasing!\nMay check the hardware memories." +
                          nackLine(expected.eraseSendings);
    }
}

// Packets and sendings are numbered from 1, as the fault plan is asked for them. The packet size
// must not be 0, or sent would never advance.
void expectPackets(const Scenario& scenario, Expectation& expected) {
    std::uint32_t sent = 0;
    for (unsigned packet = 1; sent < expected.words; ++packet) {
        const std::uint32_t packetWords = std::min(expected.packetSize, expected.words - sent);
        PacketSending sending;
        sending.packet = packet;
        sending.address = expected.base + sent;
        // What goes over the link may exceed what the file still holds: a last packet with 1 word
        // left is recorded as 4 when whole packets of 4 are required.
        sending.words = expected.fullPackets ? expected.packetSize : packetWords;
        bool failed = false;
        for (unsigned attempt = 1; attempt <= maxSendings; ++attempt) {
            sending.sending = attempt;
            // In the short form no answer is awaited: the first sending counts as accepted and its
            // status stays empty.
            if (expected.shortForm) {
                sending.accepted = true;
            } else {
                const sim::Reply reply =
                    scenario.faults.packetReply(packet, attempt)
                        .value_or(sim::Reply::withStatus(sim::Reply::StatusAck));
                sending.status = reply.kind == sim::Reply::Kind::Status
                                     ? std::optional<std::uint8_t>(reply.status)
                                     : std::nullopt;
                sending.accepted = sending.status == sim::Reply::StatusAck;
            }
            // Recorded before the outcome is judged, so refused sendings and the one that ends the
            // transfer are in the list too. Only a NACK below the limit leads to another round.
            expected.packets.push_back(sending);
            // The 21st sending ends the transfer whatever the answer.
            failed = attempt == maxSendings ||
                     (!sending.accepted && sending.status != sim::Reply::StatusNack);
            if (sending.accepted || failed) {
                break;
            }
        }
        if (failed) {
            const std::uint32_t from = expected.base + sent;
            // The range counts the file's words, not the padding: one word left at 0x8004 reads
            // [0x8004 - 0x8004[.
            const std::uint32_t to = from + packetWords - 1;
            const std::string reason = packetFailureReason(sending, scenario.link);
            const std::string time = timeLine("Elapsed time", expected.erases);
            expected.ending = Ending::PacketFailed;
            expected.result = (sent != 0 ? format("{0x%X words %s}", sent, time.c_str())
                                         : format("{%s}", time.c_str())) +
                              format("\n%s (@ [0x%X - 0x%X[ )", reason.c_str(), from, to) +
                              nackLine(sending.sending);
            return;
        }
        sent += packetWords;
    }
    expected.result =
        format("0x%X words ", expected.words) + timeLine("written into memory", expected.erases);
}

} // namespace

// 0 is RAM and 1 is flash. A missing identity reply outranks the user's choice, which counts only
// for an unnamed board; otherwise the code decides.
std::uint16_t comboMemoryType(const Scenario& scenario) {
    if (scenario.faults.noIdentityReply) {
        return 1; // as the window starts
    }
    if (scenario.unnamedBoard) {
        return scenario.chooseRam ? 0 : 1;
    }
    return isRamCode(scenario.board.code) ? 0 : 1;
}

// A code with bit 0x80 set and low five bits from 1 to 8 gives a power of two: 0x87 gives 1 << 7 =
// 128 words. For 0x89 the scenario's data packet size stays. A nonzero table size overrides both.
std::uint32_t expectedPacketSize(const Scenario& scenario) {
    std::uint32_t size = scenario.dataPacketSize;
    const std::uint8_t code = scenario.board.code;
    if ((code & 0x80) != 0 && (code & 0x1F) <= 8 && (code & 0x1F) >= 1) {
        size = 1u << (code & 0x1F);
    }
    return scenario.tablePacketSize != 0 ? scenario.tablePacketSize : size;
}

Expectation expect(const Scenario& scenario) {
    Expectation expected;
    const SoakFile& file = scenario.file;
    expected.comboMemoryType = comboMemoryType(scenario);
    expected.identified = !scenario.faults.noIdentityReply;
    // Arises only for an unnamed board where the user chose RAM although its code is not a RAM
    // code. keepRam has no effect unless this question is asked.
    expected.flashQuestion = !file.bytes.empty() && expected.identified &&
                             !isRamCode(scenario.board.code) && expected.comboMemoryType == 0;
    if (isRamCode(scenario.board.code)) {
        expected.memoryType = 0;
    } else {
        expected.memoryType = expected.flashQuestion && scenario.keepRam ? 0 : 1;
    }
    expected.packetSize = expectedPacketSize(scenario);
    expected.fullPackets = (scenario.board.code & 0x80) != 0;
    expected.shortForm = scenario.board.shortPacketForm;
    // Rounds up, so an odd last byte counts as a word: 3 bytes are 2 words.
    expected.words = static_cast<std::uint32_t>((file.bytes.size() + 1) / 2);
    expected.base = file.destination;
    expected.erases = expected.memoryType == 1;
    // The limits are exclusive: 0x20000 words still wait 2000 ms, 0x20001 wait 4000.
    expected.packetWaitMs = expected.words > 0x50000   ? 20000
                            : expected.words > 0x20000 ? 4000
                                                       : 2000;
    expected.paddedWords = paddedWords(file.bytes, expected.packetSize, expected.fullPackets);

    // Checked before the identity, so an empty file ends this way even when the board is silent.
    if (file.bytes.empty()) {
        expected.ending = Ending::EmptyFile;
        expected.result = file.name + "\nThe file is empty: nothing was sent.";
        return expected;
    }
    if (!expected.identified) {
        expected.ending = Ending::NoIdentity;
        expected.result =
            file.name + "\nBoard does not answer !\nCheck the communication link interface.";
        return expected;
    }
    if (expected.erases) {
        expectErase(scenario, expected);
        if (expected.ending == Ending::EraseFailed) {
            return expected;
        }
    }
    expectPackets(scenario, expected);
    return expected;
}

std::string abortedResult(const Scenario& scenario, const Expectation& expected,
                          bool downloadStarted, std::uint32_t wordsWritten) {
    // Before the download starts, the text carries no elapsed time and wordsWritten is ignored.
    if (!downloadStarted) {
        return scenario.file.name + "\nUpdate aborted by user while erasing: nothing written";
    }
    return format("Update aborted by user: 0x%X of 0x%X words written\n", wordsWritten,
                  expected.words) +
           timeLine("Elapsed time", expected.erases);
}

// Walks both texts, with at as the position in actual. It moves only past matched characters, so
// it never exceeds the length and compare cannot throw.
bool matchesResult(const std::string& actual, const std::string& expected) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != ElapsedMark) {
            if (at >= actual.size() || actual[at] != expected[i]) {
                return false;
            }
            ++at;
            continue;
        }
        // Tried before the counted form, since both begin with "in ".
        const std::string instant = "in less than 1 second";
        if (actual.compare(at, instant.size(), instant) == 0) {
            at += instant.size();
            continue;
        }
        if (actual.compare(at, 3, "in ") != 0) {
            return false;
        }
        at += 3;
        const std::size_t digits = at;
        while (at < actual.size() && actual[at] >= '0' && actual[at] <= '9') {
            ++at;
        }
        // At least one digit is required: "in 3 s" matches, "in  s" does not.
        if (at == digits || actual.compare(at, 2, " s") != 0) {
            return false;
        }
        at += 2;
    }
    // Text left over after the expected end is a mismatch.
    return at == actual.size();
}

std::string readable(const std::string& expected) {
    std::string text;
    for (char c : expected) {
        text += c == ElapsedMark ? std::string("<elapsed>") : std::string(1, c);
    }
    return text;
}

} // namespace soak
