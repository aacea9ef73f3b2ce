/*
 * Simulates a board that is loaded over MIDI or a serial line, with delays and timeouts run on a
 * Timeline. Bytes enter through BoardConnection::receive, whose framer cuts them into messages for
 * SimBoard::handle, which sorts them into channel messages, identity requests, erasures and data
 * packets. An accepted erase announces a range in transfer, packets move its cursor and fill
 * image, and completed firmware leads to restart. The FaultPlan can replace or withhold replies,
 * while history and note record what happened. transfer, busyUntil and listenSpeed belong to the
 * board, not to a connection.
 */
#include "sim/board.h"

#include "boardload/flashmap.h"
#include "boardload/protocol.h"
#include "boardload/text_format.h"
#include "sim/field_decoding.h"

#include <algorithm>

namespace sim {

namespace {

using boardload::SerialSpeed;

constexpr std::uint16_t FirmwareSignatureWord = 0x4452; // "RD", little-endian
// A firmware image is at most 0x20000 bytes; packets beyond that are not part of it.
constexpr std::uint32_t FirmwareWords = 0x10000;
constexpr std::uint8_t ActiveSensing = 0xFE;
constexpr std::uint8_t TimingClock = 0xF8;

// An empty status stands for a reply that was not sent. A status without a name of its own is
// shown in hex.
std::string statusName(const std::optional<std::uint8_t>& status) {
    if (!status) {
        return "no answer";
    }
    switch (*status) {
    case boardload::StatusAck:
        return "ACK";
    case boardload::StatusNack:
        return "NACK";
    case boardload::StatusAbort:
        return "abort";
    default:
        return boardload::format("status %02X", *status);
    }
}

// The status byte counts only in a reply of kind Status; for other kinds the result is empty, so
// that no unused byte reaches the log or the history.
std::optional<std::uint8_t> statusOf(const Reply& reply) {
    return reply.kind == Reply::Kind::Status ? std::optional<std::uint8_t>(reply.status)
                                             : std::nullopt;
}

const char* speedName(SerialSpeed speed) {
    return speed == SerialSpeed::Baud115200 ? "115200" : "38400";
}

std::uint64_t millisToMicros(std::uint64_t millis) {
    return millis * 1000;
}

// Words from the start of the first flash sector the range touches to the end of the last one.
std::uint64_t sectorsSpan(std::uint32_t address, std::uint32_t length) {
    const auto& layout = boardload::sectorLayout(boardload::MemoryTypeFlash);
    // Needs a length of at least 1, since length 0 would give the word before the range;
    // handleErase calls this only when sectors were touched. 64 bits keep a range at the top of
    // the address space from wrapping.
    const std::uint64_t lastWord = std::uint64_t{address} + length - 1;
    // The layout repeats every period words, and this mask works only if the period is a power of
    // two. The loop below relies on a closing entry in sectorStarts above the offset. If a sector
    // ran from 0x1000 to 0x2000, 0x100 words at 0x1800 would give 0x2000 - 0x1000 = 0x1000 words.
    const std::uint64_t base = lastWord & ~std::uint64_t{layout.period - 1};
    const std::uint32_t offset = static_cast<std::uint32_t>(lastWord - base);
    std::size_t sector = 0;
    while (layout.sectorStarts[sector + 1] <= offset) {
        ++sector;
    }
    return base + layout.sectorStarts[sector + 1] -
           boardload::sectorStart(address, boardload::MemoryTypeFlash);
}

} // namespace

// An address set in the configuration wins, even if it is 0. Otherwise devices 24 and 25 have
// their firmware at FirmwareWriteBase and the others at word 0.
std::uint32_t BoardConfig::firmwareWordAddress() const {
    if (firmwareAddress) {
        return *firmwareAddress;
    }
    return device == 24 || device == 25 ? boardload::FirmwareWriteBase : 0;
}

// Packs four ASCII characters, the first into the highest byte: "1.23" becomes 0x312E3233. The
// result counts only when true is returned, because a character of 0x80 or above stops the loop
// with version half built.
bool versionFromText(const std::string& text, std::uint32_t& version) {
    if (text.size() != 4) {
        return false;
    }
    version = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            return false;
        }
        version = (version << 8) | byte;
    }
    return true;
}

// ---- SimBoard ----------------------------------------------------------------------------------

SimBoard::SimBoard(BoardConfig config, FaultPlan faults, Timeline& boardTimeline)
    : settings(std::move(config)), plan(std::move(faults)), timeline(boardTimeline),
      currentVersion(settings.version) {}

void SimBoard::note(const std::string& line) {
    if (log) {
        log(line);
    }
}

// The entry goes into history even when no log is set, so it can still be looked up afterwards.
void SimBoard::ignore(const std::string& what) {
    history.ignored.push_back(what);
    note("ignored: " + what);
}

// The message leaves when the timeline gets there, not during this call. The callback refers to
// line, so it is wrapped by the scope of that line. It is mutable so that the bytes can be moved
// out when they are sent.
void SimBoard::emit(BoardConnection& line, std::vector<std::uint8_t> message,
                    std::uint64_t delayMicros) {
    timeline.after(delayMicros, line.scope.guard([&line, bytes = std::move(message)]() mutable {
        line.output.send(std::move(bytes));
    }));
}

// All messages of one answer carry the same delay, so their order on the wire rests on the
// timeline running equal times in the order they were entered. The real answer comes last, behind
// any disturbance the fault plan asks for.
void SimBoard::answer(BoardConnection& line, const Reply& reply, std::uint64_t delayMicros) {
    if (reply.kind == Reply::Kind::Silent) {
        return;
    }
    if (plan.strayRealTime) {
        emit(line, {ActiveSensing}, delayMicros);
        emit(line, {TimingClock}, delayMicros);
    }
    const std::uint8_t code = boardload::wireCode(settings.code);
    if (plan.foreignAnswerFirst) {
        // Differs from the real answer in the lowest bit of the board code alone, 0x12 becoming
        // 0x13 for instance, so a receiver has to compare the code to tell them apart.
        emit(line,
             {0xF0, 0x00, 0x20, 0x00, static_cast<std::uint8_t>(code ^ 0x01), settings.device,
              settings.model, reply.status, 0xF7},
             delayMicros);
    }
    emit(line, {0xF0, 0x00, 0x20, 0x00, code, settings.device, settings.model, reply.status, 0xF7},
         delayMicros);
}

// The order of the tests is a rule of its own: a restarting or erasing board drops everything,
// identity requests included, before the content is looked at. The message must hold at least one
// byte.
void SimBoard::handle(BoardConnection& line, const std::vector<std::uint8_t>& message) {
    if (restarting) {
        ignore(boardload::format("%zu-byte message while restarting", message.size()));
        return;
    }
    // The comparison is strict because the erase answer is timed for busyUntil itself; a sender
    // that reacts to it at once is already heard.
    if (timeline.nowMicros() < busyUntil) {
        ignore(boardload::format("%zu-byte message while erasing", message.size()));
        return;
    }
    if (message[0] != 0xF0) {
        handleChannelMessage(line, message);
        return;
    }
    // The universal identity request: F0 7E, a device number, 06 01 F7. The device number in
    // message[2] is not compared, so a request to any device is answered.
    if (message.size() == 6 && message[1] == 0x7E && message[3] == 0x06 && message[4] == 0x01) {
        replyIdentity(line);
        return;
    }
    // The minimum of six bytes lets handleBoardSysEx read message[4] and message[5] without a test
    // of its own.
    if (message.size() >= 6 && message[1] == 0x00 && message[2] == 0x20 && message[3] == 0x00) {
        handleBoardSysEx(line, message);
        return;
    }
    ignore(boardload::format("system exclusive message of %zu bytes for another maker",
                             message.size()));
}

void SimBoard::replyIdentity(BoardConnection& line) {
    ++history.identityRequests;
    // Whatever was under way ends here: the loader starts over.
    transfer = Transfer{};
    // identityReplies is a limit on replies given, not on requests: with 2, the first two requests
    // are answered and the later ones are not. The transfer has been dropped by then, reply or no
    // reply.
    if (plan.noIdentityReply ||
        (plan.identityReplies && history.identityReplies >= *plan.identityReplies)) {
        note("identity request -> no reply (fault plan)");
        return;
    }
    ++history.identityReplies;
    if (plan.strayRealTime) {
        emit(line, {ActiveSensing});
    }
    // Data bytes inside a system exclusive message may use only 7 bits, hence the masks. The
    // version goes out highest byte first, so 0x312E3233 is sent as 31 2E 32 33.
    const std::uint32_t v = currentVersion;
    emit(line,
         {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00, boardload::wireCode(settings.code),
          settings.device, settings.model, static_cast<std::uint8_t>((v >> 24) & 0x7F),
          static_cast<std::uint8_t>((v >> 16) & 0x7F), static_cast<std::uint8_t>((v >> 8) & 0x7F),
          static_cast<std::uint8_t>(v & 0x7F), 0xF7});
    note(boardload::format("identity request -> code 0x%02X device %u model %u version %s",
                           settings.code, settings.device, settings.model,
                           boardload::versionText(v).c_str()));
}

// The erase test comes before the choice of packet form because an erase has the long frame on
// every board, also on one that takes short packets. Short packets are not matched against code,
// device and model.
void SimBoard::handleBoardSysEx(BoardConnection& line, const std::vector<std::uint8_t>& message) {
    if (message.size() == boardload::PostIdentifyNoticeBytes && message[4] == 0x43) {
        history.postIdentifyNotices.push_back(message[5]);
        note(boardload::format("post-identify notice %02X", message[5]));
        return;
    }
    const bool forThisBoard = message.size() >= 9 &&
                              message[4] == boardload::wireCode(settings.code) &&
                              message[5] == settings.device && message[6] == settings.model;
    // An erase carries 4 or 5 length bytes, which makes 18 or 19 bytes in all. Long data packets
    // have 14 + 3n bytes, so 17, 20 and so on, and cannot have either size.
    const bool erase =
        forThisBoard && (message[7] & 0x07) == 4 && (message.size() == 18 || message.size() == 19);
    if (erase) {
        handleErase(line, message);
    } else if (settings.shortPacketForm) {
        handleShortDataPacket(message);
    } else if (forThisBoard) {
        handleDataPacket(line, message);
    } else {
        ignore(boardload::format("%zu-byte message for another board", message.size()));
    }
}

// Bytes 7 to 11 hold the address, then come the length bytes, then two closing bytes. A bad
// checksum is answered with NACK and leaves the history, the transfer and the busy time as they
// were.
void SimBoard::handleErase(BoardConnection& line, const std::vector<std::uint8_t>& message) {
    const AddressField field = decodeAddress(&message[7]);
    const std::uint32_t length =
        decodeLength(std::span<const std::uint8_t>(&message[12], message.size() - 14));
    const std::string what = boardload::format("erase 0x%08X + 0x%X words", field.address, length);
    if (!checksumValid(message)) {
        note(what + ": bad checksum -> NACK");
        answer(line, Reply::withStatus(boardload::StatusNack));
        return;
    }
    // RAM boards and erasures of length 0 touch no sector, so they cost no time beyond
    // slowEraseMillis.
    std::uint32_t sectors = 0;
    if (!settings.isRamBoard() && length > 0) {
        sectors = boardload::sectorsTouched(length, field.address, boardload::MemoryTypeFlash);
    }
    history.erasures.push_back({field.address, length, sectors});

    const Reply reply = plan.eraseReply.value_or(Reply::withStatus(boardload::StatusAck));
    // Three sectors at 500 ms each and a slowEraseMillis of 200 would make 1700 ms. The board
    // stays busy that long even when the planned reply is a refusal or silence.
    const std::uint64_t millis =
        std::uint64_t{sectors} * settings.eraseMillisPerSector + plan.slowEraseMillis;
    busyUntil = timeline.nowMicros() + millisToMicros(millis);
    const bool accepted = reply == Reply::withStatus(boardload::StatusAck);
    // Any erase with a good checksum ends the transfer before it. Only an accepted one announces a
    // new range; after a planned refusal there is none, and continuesRange then lets every address
    // pass.
    transfer = Transfer{};
    if (accepted) {
        transfer.announced = true;
        transfer.start = field.address;
        // One past the last word, kept in 64 bits so that a range reaching the top of the address
        // space does not wrap to 0.
        transfer.end = std::uint64_t{field.address} + length;
        transfer.cursor = field.address;
        // Whole sectors are cleared, so words around the announced range go too. The image changes
        // at once, although the answer waits until the erase time is over.
        if (sectors > 0) {
            image.erase(boardload::sectorStart(field.address, boardload::MemoryTypeFlash),
                        sectorsSpan(field.address, length));
        }
    }
    answer(line, reply, millisToMicros(millis));
    note(boardload::format("%s: %u sector%s in %llu ms -> %s", what.c_str(), sectors,
                           sectors == 1 ? "" : "s", static_cast<unsigned long long>(millis),
                           statusName(statusOf(reply)).c_str()));
}

// Packets have to follow one another without a gap. For 0x180 words announced at 0x1000, a packet
// of 0x100 words moves the cursor to 0x1100 and one of 0x80 words to 0x1180, the end; a further
// packet at 0x1180 is refused. The reason is filled in only on refusal.
bool SimBoard::continuesRange(std::uint32_t address, std::string& reason) const {
    if (!transfer.announced) {
        return true;
    }
    if (address != transfer.cursor) {
        reason = boardload::format("does not continue the range at 0x%08llX",
                                   static_cast<unsigned long long>(transfer.cursor));
        return false;
    }
    if (transfer.cursor >= transfer.end) {
        reason = boardload::format("lies beyond the announced range, which ends at 0x%08llX",
                                   static_cast<unsigned long long>(transfer.end));
        return false;
    }
    return true;
}

void SimBoard::store(std::uint32_t address, const std::vector<std::uint16_t>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        image.write(static_cast<std::uint32_t>(address + i), words[i]);
    }
}

void SimBoard::handleDataPacket(BoardConnection& line, const std::vector<std::uint8_t>& message) {
    // 14 bytes of frame around 3 bytes a word, 1 to 256 words.
    const bool framed = message.size() >= 17 && (message.size() - 14) % 3 == 0 &&
                        (message.size() - 14) / 3 <= boardload::MaxPacketWords;
    // One word gives 17 bytes and 256 words give 782. Testing this first keeps the word count and
    // the fixed offsets below within the message.
    if (!framed) {
        note(boardload::format("%zu-byte message cannot be a data packet -> NACK", message.size()));
        answer(line, Reply::withStatus(boardload::StatusNack));
        return;
    }
    const std::size_t wordCount = (message.size() - 14) / 3;
    const AddressField field = decodeAddress(&message[7]);
    // Another command is ignored without an answer, unlike the faults below, which are answered
    // with NACK or abort.
    if (field.command != 0) {
        ignore(boardload::format("data packet with command %u", field.command));
        return;
    }
    std::vector<std::uint16_t> words(wordCount);
    bool wordsValid = true;
    // Word i takes the three bytes from 12 + 3i on. Decoding stops at the first broken word, which
    // is later treated like a bad checksum.
    for (std::size_t i = 0; i < wordCount && wordsValid; ++i) {
        wordsValid = decodeWord(&message[12 + 3 * i], words[i]);
    }

    PacketRecord packet;
    packet.address = field.address;
    packet.words = static_cast<std::uint32_t>(wordCount);
    // A sender that missed an ACK sends the packet again: its address is that of the last accepted
    // packet, while the cursor has moved past it. Such a repeat is stored and answered once more
    // but does not advance the transfer.
    const bool repeatOfAccepted =
        transfer.lastAccepted == field.address && transfer.cursor != field.address;
    // Counts the sendings of one address until it is accepted. A packet refused twice arrives as
    // sending 1, 2 and 3; acceptance clears the address, so counting starts again.
    if (transfer.pendingAddress != field.address) {
        transfer.pendingAddress = field.address;
        transfer.sendings = 0;
    }
    packet.sending = ++transfer.sendings;
    // Refused packets use up no number. After two accepted packets, the next one is number 3
    // however often it is sent, and a repeat of the second is still number 2.
    packet.packet = repeatOfAccepted ? transfer.accepted : transfer.accepted + 1;

    std::string why;
    Reply reply = Reply::withStatus(boardload::StatusAck);
    // The first matching case decides. The fault plan is asked last, so a planned reply applies
    // only to packets that are otherwise in order, and an abort for a wrong address comes only
    // after the checksum has passed.
    if (!checksumValid(message) || !wordsValid) {
        why = " (bad checksum)";
        reply = Reply::withStatus(boardload::StatusNack);
    } else if (!repeatOfAccepted && !continuesRange(field.address, why)) {
        why = " (" + why + ")";
        reply = Reply::withStatus(boardload::StatusAbort);
    } else if (auto planned = plan.packetReply(packet.packet, packet.sending)) {
        why = " (fault plan)";
        reply = *planned;
    }
    packet.status = statusOf(reply);
    // Only an ACK counts as acceptance. Under a planned NACK or silence nothing is stored and the
    // cursor stays, so the next sending is handled as a new packet.
    packet.accepted = reply == Reply::withStatus(boardload::StatusAck);
    if (packet.accepted) {
        store(field.address, words);
        if (!repeatOfAccepted) {
            ++transfer.accepted;
            transfer.cursor = std::uint64_t{field.address} + wordCount;
            transfer.lastAccepted = field.address;
        }
        transfer.pendingAddress.reset();
    }
    history.packets.push_back(packet);
    answer(line, reply);
    note(boardload::format(
        "packet %u at 0x%08X, %zu words%s -> %s%s", packet.packet, field.address, wordCount,
        packet.sending > 1 ? boardload::format(", sending %u", packet.sending).c_str() : "",
        statusName(packet.status).c_str(), why.c_str()));
    // Comes after answer, so the ACK for the last packet is queued before the firmware check can
    // restart the board.
    if (packet.accepted) {
        checkFirmwareComplete(field.address);
    }
}

// The short frame has 10 bytes around the words: four of header, five of address and one at the
// end. There is no code, device, model or checksum in it, and no answer is sent, so a faulty
// packet is only ignored.
void SimBoard::handleShortDataPacket(const std::vector<std::uint8_t>& message) {
    // The size is tested first because size - 10 is unsigned and would wrap for a shorter message.
    const std::size_t wordCount = message.size() >= 10 ? (message.size() - 10) / 3 : 0;
    if (wordCount == 0 || (message.size() - 10) % 3 != 0 || wordCount > boardload::MaxPacketWords) {
        ignore(boardload::format("%zu-byte message cannot be a short data packet", message.size()));
        return;
    }
    const AddressField field = decodeAddress(&message[4]);
    std::vector<std::uint16_t> words(wordCount);
    // All words are decoded before anything is stored, so a broken one leaves the image and the
    // cursor unchanged.
    for (std::size_t i = 0; i < wordCount; ++i) {
        if (!decodeWord(&message[9 + 3 * i], words[i])) {
            ignore(
                boardload::format("short data packet at 0x%08X with a broken word", field.address));
            return;
        }
    }
    std::string why;
    if (field.command != 0 || !continuesRange(field.address, why)) {
        ignore(boardload::format("short data packet at 0x%08X %s", field.address,
                                 field.command != 0 ? "with another command" : why.c_str()));
        return;
    }
    PacketRecord packet;
    packet.address = field.address;
    packet.words = static_cast<std::uint32_t>(wordCount);
    packet.packet = ++transfer.accepted;
    // Without answers there is nothing to tell a repeat by, so each short packet counts as a first
    // sending.
    packet.sending = 1;
    packet.accepted = true;
    history.packets.push_back(packet);
    store(field.address, words);
    transfer.cursor = std::uint64_t{field.address} + wordCount;
    transfer.lastAccepted = field.address;
    note(boardload::format("short packet %u at 0x%08X, %zu words", packet.packet, field.address,
                           wordCount));
    checkFirmwareComplete(field.address);
}

// Called after each stored packet. Without the signature word at the firmware address nothing
// there counts as firmware, and data loaded elsewhere does not restart the board by itself.
void SimBoard::checkFirmwareComplete(std::uint32_t address) {
    const std::uint32_t firmware = settings.firmwareWordAddress();
    if (image.wordAt(firmware) != FirmwareSignatureWord) {
        return;
    }
    if (transfer.announced) {
        // Complete means that the announced range began at the firmware address and the cursor has
        // reached its end. Other ranges end here without a restart.
        if (transfer.start == firmware && transfer.cursor >= transfer.end) {
            restart();
        }
        return;
    }
    // The lower bound is tested first, since the unsigned difference would wrap for an address
    // below the firmware.
    if (address < firmware || address - firmware >= FirmwareWords) {
        return;
    }
    // No range was announced: the image is taken as complete once its packets stop coming.
    const std::uint64_t serial = ++firmwareWriteSerial;
    timeline.after(millisToMicros(settings.firmwareSettleMillis), scope.guard([this, serial] {
        if (serial == firmwareWriteSerial && !restarting) {
            restart();
        }
    }));
}

std::optional<std::uint32_t> SimBoard::imageVersion() const {
    const std::uint32_t firmware = settings.firmwareWordAddress();
    if (image.wordAt(firmware) != FirmwareSignatureWord) {
        return std::nullopt;
    }
    // The version text "Vx.yy" at byte offset 32 of the image, word 16 on.
    const std::uint16_t w16 = image.wordAt(firmware + 16);
    // Words are little-endian, so the earlier character is in the low byte. "V1.23" is stored as
    // 0x3156, 0x322E and a word with low byte 0x33, and comes back as 0x312E3233, the same form
    // versionFromText builds from "1.23".
    const std::uint16_t w17 = image.wordAt(firmware + 17);
    const std::uint16_t w18 = image.wordAt(firmware + 18);
    if ((w16 & 0xFF) != 'V' || (w17 & 0xFF) != '.') {
        return std::nullopt;
    }
    const std::uint32_t major = w16 >> 8u;
    const std::uint32_t tens = w17 >> 8u;
    const std::uint32_t ones = w18 & 0xFFu;
    return (major << 24) | (std::uint32_t{'.'} << 16) | (tens << 8) | ones;
}

// The state of the transfer, the erase and the line speed is cleared when the silence begins, not
// when it ends. A running watchFastLine sees the standard speed at its next check and stops. The
// observer is told twice, true at the start and false when the board runs again.
void SimBoard::restart() {
    restarting = true;
    transfer = Transfer{};
    busyUntil = 0;
    listenSpeed = SerialSpeed::Baud38400;
    fastLineInUse = false;
    ++history.restarts;
    note(boardload::format("restarting: silent for %u ms", settings.restartMillis));
    if (restartObserver) {
        restartObserver(true);
    }
    timeline.after(millisToMicros(settings.restartMillis), scope.guard([this] {
        restarting = false;
        // An image without signature or version text leaves the version as it was.
        if (const auto fromImage = imageVersion()) {
            currentVersion = *fromImage;
        }
        note("running, firmware version " + boardload::versionText(currentVersion));
        if (restartObserver) {
            restartObserver(false);
        }
    }));
}

// ---- Channel messages -------------------------------------------------------------------------

void SimBoard::handleChannelMessage(BoardConnection& line,
                                    const std::vector<std::uint8_t>& message) {
    // The high half of the status byte is the kind of message, the low half the channel counted
    // from 0. Each case that is recognised returns; whatever falls through both blocks is recorded
    // as ignored, byte by byte.
    const std::uint8_t kind = message[0] & 0xF0;
    const unsigned channel = message[0] & 0x0Fu;
    if (kind == 0xB0 && message.size() == 3) {
        const std::uint8_t controller = message[1];
        const std::uint8_t value = message[2];
        if (channel == 0 && controller == 0x66 && value == 0x7E) {
            ++history.baudSwapRequests;
            // Only a serial line has a speed to change, so on a MIDI link the request is counted
            // but not agreed to.
            if (line.isSerial() && settings.answersBaudSwap) {
                agreeToBaudSwap(line);
            } else {
                note(line.isSerial() ? "baud swap request -> not answered"
                                     : "baud swap request on a MIDI link -> not answered");
            }
            return;
        }
        // Bank select is kept for each channel and takes effect with that channel's next program
        // change, which records both.
        if (controller == 0x00) {
            bankOfChannel[channel] = value;
            return;
        }
        if (channel == 0 && controller == 0x63) {
            nrpnMsb = value;
            return;
        }
        if (channel == 0 && controller == 0x62) {
            nrpnLsb = value;
            return;
        }
        // A reboot takes three controller messages on the first channel: 0x63 with 0x37, 0x62 with
        // 0x52, then 0x06 with 0x23. The first two are only remembered, in either order, and the
        // third acts on them.
        if (channel == 0 && controller == 0x06 && nrpnMsb == 0x37 && nrpnLsb == 0x52 &&
            value == 0x23) {
            ++history.rebootRequests;
            note("reboot request");
            restart();
            return;
        }
    }
    if (kind == 0xC0 && message.size() == 2) {
        history.programSelections.push_back({channel, bankOfChannel[channel], message[1]});
        note(boardload::format("channel %u: bank %u, program %u", channel + 1,
                               bankOfChannel[channel], message[1]));
        return;
    }
    std::string bytes;
    for (const std::uint8_t byte : message) {
        bytes += boardload::format(bytes.empty() ? "%02X" : " %02X", byte);
    }
    ignore("message " + bytes);
}

// ---- The serial speed ---------------------------------------------------------------------

void SimBoard::agreeToBaudSwap(BoardConnection& line) {
    emit(line, {boardload::BaudSwapAgreed});
    ++history.baudSwapsAgreed;
    listenSpeed = SerialSpeed::Baud115200;
    // The sender still has to close its 38400 baud port and open it again. While this is false,
    // lineClosed does not take that closing for the end of the fast connection; heardAt sets it
    // with the first bytes at 115200.
    fastLineInUse = false;
    lastHeardMicros = timeline.nowMicros();
    note("baud swap request -> FC, now listening at 115200 baud");
    watchFastLine();
}

// Checks once per quiet period and sets itself up again as long as the fast speed is in use. With
// a period of 1000 ms and the last bytes at 300 ms, the check at 1000 finds 700 ms and goes on,
// and the one at 2000 finds 1700 ms and falls back.
void SimBoard::watchFastLine() {
    timeline.after(millisToMicros(settings.fastLineQuietMillis), scope.guard([this] {
        if (listenSpeed != SerialSpeed::Baud115200) {
            return;
        }
        // An erase keeps the board busy: the line is quiet only from its end on.
        const std::uint64_t since = std::max(lastHeardMicros, busyUntil);
        const std::uint64_t now = timeline.nowMicros();
        // During an erase, since lies ahead of now, and the unsigned difference would wrap to a
        // huge value; the first test prevents that.
        if (now >= since && now - since >= millisToMicros(settings.fastLineQuietMillis)) {
            fallBackToStandardSpeed("the line was quiet");
        } else {
            watchFastLine();
        }
    }));
}

void SimBoard::fallBackToStandardSpeed(const char* why) {
    listenSpeed = SerialSpeed::Baud38400;
    fastLineInUse = false;
    note(boardload::format("back to 38400 baud: %s", why));
}

void SimBoard::heardAt() {
    lastHeardMicros = timeline.nowMicros();
    if (listenSpeed == SerialSpeed::Baud115200) {
        fastLineInUse = true;
    }
}

// Closing the port counts only after bytes have arrived at the fast speed. The board then returns
// to 38400 at once, without waiting for the quiet period.
void SimBoard::lineClosed() {
    if (listenSpeed == SerialSpeed::Baud115200 && fastLineInUse) {
        fallBackToStandardSpeed("the port opened at 115200 baud was closed");
    }
}

// ---- BoardConnection ------------------------------------------------------------------------

BoardConnection::BoardConnection(SimBoard& simBoard, BoardOutput& boardOutput,
                                 boardload::LinkKind kind)
    : board(simBoard), output(boardOutput), serial(kind == boardload::LinkKind::Serial),
      framer([this](const std::vector<std::uint8_t>& message) { board.handle(*this, message); },
             [this](const std::string& what) { board.ignore(what); }) {}

// Bytes at the wrong speed are unreadable to the board, so they do not count as heard and cannot
// keep the fast line alive. The framer is reset so that a message begun earlier is not completed
// with later bytes. MIDI links skip the speed check.
void BoardConnection::receive(const std::uint8_t* bytes, std::size_t count, SerialSpeed speed) {
    if (serial) {
        if (speed != board.listenSpeed) {
            framer.reset();
            board.ignore(boardload::format("%zu bytes at %s baud while listening at %s baud", count,
                                           speedName(speed), speedName(board.listenSpeed)));
            return;
        }
        board.heardAt();
    }
    framer.feed(bytes, count);
}

} // namespace sim
