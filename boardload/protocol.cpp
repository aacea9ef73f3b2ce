#include "boardload/protocol.h"

#include "boardload/flashmap.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"

#include <algorithm>

namespace boardload {

// ---- Field encodings -------------------------------------------------------------------------

std::uint8_t wireCode(std::uint8_t code) {
    // Data bytes inside a SysEx message must have bit 7 clear, so a code with bit 7 set travels
    // with bit 6 set instead: 0x87 becomes 0x47. Codes below 0x80 pass unchanged.
    return (code & 0x80) ? static_cast<std::uint8_t>((code & 0x3F) | 0x40) : code;
}

std::uint8_t codeFromWire(std::uint8_t byte) {
    // The reverse of wireCode: 0x47 becomes 0x87. The pair gives back a code only when its bit 6
    // was clear, because the wire uses that bit as the mark.
    return (byte & 0x40) ? static_cast<std::uint8_t>((byte & 0x3F) + 0x80) : byte;
}

// Chosen so that the bytes and the checksum add up to a multiple of 128. For 0x10 and 0x75 the sum
// is 133, the checksum 123, and together they make 256.
std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    return static_cast<std::uint8_t>((0u - sum) & 0x7F);
}

// Spreads 32 address bits over five bytes, the top four sharing the first byte with the three-bit
// command. Address 0x2000000 with command 4 gives 04 10 00 00 00.
void encodeAddress(std::uint32_t address, std::uint8_t command, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(((address >> 25) & 0x78) | (command & 0x07));
    out[1] = static_cast<std::uint8_t>((address >> 21) & 0x7F);
    out[2] = static_cast<std::uint8_t>((address >> 14) & 0x7F);
    out[3] = static_cast<std::uint8_t>((address >> 7) & 0x7F);
    out[4] = static_cast<std::uint8_t>(address & 0x7F);
}

// Writes 28 bits, highest group first, and returns the number of bytes used. From 0x10000000 on,
// bits 28 to 30 follow in a fifth byte at the end, not in front, so out needs room for five.
// 0x10000 gives 00 04 00 00.
std::size_t encodeLength(std::uint32_t length, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>((length >> 21) & 0x7F);
    out[1] = static_cast<std::uint8_t>((length >> 14) & 0x7F);
    out[2] = static_cast<std::uint8_t>((length >> 7) & 0x7F);
    out[3] = static_cast<std::uint8_t>(length & 0x7F);
    if (length < 0x10000000)
        return 4;
    out[4] = static_cast<std::uint8_t>((length >> 28) & 0x07);
    return 5;
}

// Splits 16 bits into groups of 2, 7 and 7: 0x1234 becomes 00 24 34 and 0xFFFF becomes 03 7F 7F.
void encodeWord(std::uint16_t word, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>((word >> 14) & 0x03);
    out[1] = static_cast<std::uint8_t>((word >> 7) & 0x7F);
    out[2] = static_cast<std::uint8_t>(word & 0x7F);
}

// ---- Messages --------------------------------------------------------------------------------

namespace {

// The 31 bits that encodeLength can carry: four groups of seven and three more.
constexpr std::uint32_t LongestLength = 0x7FFFFFFF;
// Goes into the low three bits of the first address byte, so it has to stay below 8.
constexpr std::uint8_t EraseCommandNumber = 4;
constexpr std::uint8_t PostIdentifyTag = 0x43;
constexpr std::uint8_t SysExStart = 0xF0;
constexpr std::uint8_t SysExEnd = 0xF7;

// Header and board fields; returns the offset after them.
std::size_t putHead(const BoardIdentity& board, std::uint8_t* out) {
    std::copy(SysExHeader.begin(), SysExHeader.end(), out);
    out[4] = wireCode(board.code);
    out[5] = board.device;
    out[6] = board.model;
    return 7;
}

// Checksum over offsets 1 .. end - 1, then F7; returns the message length.
std::size_t putTail(std::uint8_t* out, std::size_t end) {
    // The leading F0 is left out of the sum. In an erase command with a four-byte length the
    // checksum lands at 16 and F7 at 17, which makes 18 bytes.
    out[end] = checksum(std::span<const std::uint8_t>(out + 1, end - 1));
    out[end + 1] = SysExEnd;
    return end + 2;
}

} // namespace

// Returns the message size, or 0 for a length that does not fit in 31 bits; SendErase turns that 0
// into a failure. The size is 18 bytes, or 19 when the length needs its fifth byte.
std::size_t BuildEraseCommand(const BoardIdentity& board, std::uint32_t address,
                              std::uint32_t length,
                              std::span<std::uint8_t, EraseCommandMaxBytes> out) {
    if (length > LongestLength)
        return 0;
    std::size_t end = putHead(board, out.data());
    encodeAddress(address, EraseCommandNumber, out.data() + end);
    end += 5;
    end += encodeLength(length, out.data() + end);
    return putTail(out.data(), end);
}

// Returns the packet size, or 0 with nothing written when the byte count is odd, the words are too
// many or out is too small. In the full form 128 words take 7 head bytes, 5 of address, 384 of
// data and 2 of tail, 398 in all.
std::size_t BuildDataPacket(const BoardIdentity& board, std::uint32_t address,
                            std::span<const std::uint8_t> wordBytes, std::uint8_t command,
                            bool shortForm, std::span<std::uint8_t> out) {
    const std::size_t words = wordBytes.size() / 2;
    if (wordBytes.size() % 2 != 0 || words > MaxPacketWords ||
        out.size() < dataPacketBytes(words, shortForm))
        return 0;
    std::size_t end = 0;
    // The short form names no board and has no checksum: the address follows the header directly
    // and F7 ends it.
    if (shortForm) {
        std::copy(SysExHeader.begin(), SysExHeader.end(), out.data());
        end = SysExHeader.size();
    } else {
        end = putHead(board, out.data());
    }
    encodeAddress(address, command, out.data() + end);
    end += 5;
    // Words come low byte first, so the bytes 34 12 are the word 0x1234. Each takes three bytes on
    // the wire, which is why end moves by 3.
    for (std::size_t i = 0; i < words; ++i, end += 3) {
        const auto word =
            static_cast<std::uint16_t>(wordBytes[2 * i] | (wordBytes[2 * i + 1] << 8));
        encodeWord(word, out.data() + end);
    }
    if (!shortForm)
        return putTail(out.data(), end);
    out[end] = SysExEnd;
    return end + 1;
}

// Has no board fields and no checksum. The value is written as it is, so it must stay below 0x80
// to be a valid SysEx data byte.
void BuildPostIdentifyNotice(std::uint8_t value,
                             std::span<std::uint8_t, PostIdentifyNoticeBytes> out) {
    std::copy(SysExHeader.begin(), SysExHeader.end(), out.data());
    out[4] = PostIdentifyTag;
    out[5] = value;
    out[6] = SysExEnd;
}

// ---- IdentityCollector -----------------------------------------------------------------------

namespace {
// Compared from offset 1 on, behind the F0.
constexpr std::array<std::uint8_t, 7> IdentityReplyHeader = {0x7E, 0x7F, 0x06, 0x02,
                                                             0x00, 0x20, 0x00};
constexpr std::size_t IdentityReplyEnd = 16; // the offset of the reply's F7
} // namespace

IdentityCollector::IdentityCollector(LinkKind linkKind) : link(linkKind) {}

// Takes one input byte and returns true only for the F7 that completes a valid reply; identity()
// is meaningful from then on. A rejected message ends the collecting, and the next byte is tried
// as a new start.
bool IdentityCollector::feed(std::uint8_t byte) {
    if (!message.collecting) {
        message.start(byte);
        return false;
    }
    if (byte == SysExEnd) {
        // Read before F7 is kept, so it is the offset of F7: 16 for a reply of 17 bytes.
        const std::size_t landed = message.count;
        message.keep(byte);
        message.collecting = false;
        // Offsets 0..15 must all have arrived: a short reply must not yield fields from bytes
        // that never came. Serial replies are exactly 17 bytes long.
        const bool complete =
            link == LinkKind::Serial ? landed == IdentityReplyEnd : landed >= IdentityReplyEnd;
        const auto& bytes = message.bytes;
        if (!complete ||
            !std::equal(IdentityReplyHeader.begin(), IdentityReplyHeader.end(), bytes.begin() + 1))
            return false;
        // The code comes back from its wire form. The four version characters are packed with the
        // first in the top byte, the order that digit and versionText rely on.
        reply.code = codeFromWire(bytes[9]);
        reply.device = bytes[10];
        reply.model = bytes[11];
        reply.version = std::uint32_t{bytes[12]} << 24 | std::uint32_t{bytes[13]} << 16 |
                        std::uint32_t{bytes[14]} << 8 | bytes[15];
        return true;
    }
    // On MIDI a byte with bit 7 set, other than F0 and F7, drops the message being collected.
    // Serial input is not checked this way.
    if (link == LinkKind::Midi && (byte & 0x80) && byte != SysExStart) {
        message.collecting = false;
        return false;
    }
    message.keep(byte);
    return false;
}

// ---- AnswerCollector -------------------------------------------------------------------------

namespace {
// An answer is nine bytes long: the board fields at 4 to 6, the status at 7 and F7 at 8.
constexpr std::size_t AnswerStatus = 7;
constexpr std::size_t AnswerEnd = 8;
constexpr std::uint8_t FirstRealTime = 0xF8;

std::optional<AnswerCode> answerFor(std::uint8_t status) {
    switch (status) {
    case StatusAck:
        return AnswerAck;
    case StatusNack:
        return AnswerNack;
    case StatusAbort:
        return AnswerAbort;
    default:
        return std::nullopt;
    }
}
} // namespace

// The code is kept in wire form because forThisBoard compares it with raw message bytes.
AnswerCollector::AnswerCollector(LinkKind linkKind, const BoardIdentity& board)
    : link(linkKind), expected{wireCode(board.code), board.device, board.model} {}

// Returns true once an answer is final. Later bytes are then ignored, so the first conclusive
// answer stands.
bool AnswerCollector::feed(std::uint8_t byte) {
    if (finished)
        return true;
    if (!message.collecting) {
        message.start(byte);
        return false;
    }
    return link == LinkKind::Serial ? feedSerial(byte) : feedMidi(byte);
}

// Collects until F7 and then judges the message. Answers for another board are dropped and the
// collecting starts over.
bool AnswerCollector::feedMidi(std::uint8_t byte) {
    // Real-time bytes may appear in the middle of a SysEx message, so they are skipped. F7 lies
    // just below this range and still gets through.
    if (byte >= FirstRealTime)
        return false;
    if (byte != SysExEnd) {
        message.keep(byte);
        return false;
    }
    const std::size_t landed = message.count;
    message.keep(byte);
    message.collecting = false;
    // An answer that ends before its status byte carries none: dropped, like one for another
    // board.
    if (landed < AnswerEnd || !forThisBoard())
        return false;
    if (const auto code = answerFor(message.bytes[AnswerStatus]))
        return finish(*code);
    // Remembered but not final: a recognised answer that follows replaces it, and if none comes
    // WaitAnswer returns AnswerUnknown.
    answer = AnswerUnknown;
    return false;
}

// Works by length, not by looking for F7: nothing is judged until BoardAnswerBytes bytes are
// there.
bool AnswerCollector::feedSerial(std::uint8_t byte) {
    message.keep(byte);
    if (message.count < BoardAnswerBytes)
        return false;
    message.collecting = false;
    // Without F7 in its place the bytes are out of step, and the wait ends at once as if no answer
    // had come.
    if (message.bytes[AnswerEnd] != SysExEnd)
        return finish(AnswerTimeout);
    if (!forThisBoard())
        return false;
    if (const auto code = answerFor(message.bytes[AnswerStatus]))
        return finish(*code);
    // Unlike on MIDI, an unrecognised status leaves no trace in the result.
    return false;
}

bool AnswerCollector::forThisBoard() const {
    return std::equal(expected.begin(), expected.end(), message.bytes.begin() + 4);
}

bool AnswerCollector::finish(AnswerCode code) {
    answer = code;
    finished = true;
    return true;
}

// ---- Operations on the link ------------------------------------------------------------------

namespace {

constexpr std::int32_t IdentityWaitMs = 400;
// Small reads give the loop a chance to check the deadline and a cancel request in between; a
// reply of 17 bytes takes at least four.
constexpr std::size_t SerialIdentityChunk = 5;

std::uint32_t deadlineAfter(BoardLink& link) {
    // The sum may wrap around in 32 bits, so deadlines are tested through deadlinePassed rather
    // than compared directly.
    return link.clock().milliseconds() + static_cast<std::uint32_t>(link.timeoutMs());
}

} // namespace

// Sends the identity request and collects input until a valid reply, the deadline or a cancel
// request. On false, identity holds its default values. A cancel request is only looked at, not
// taken; DetectBoard takes it.
bool RequestIdentity(BoardLink& link, BoardIdentity& identity) {
    identity = BoardIdentity{};
    if (!link.isOpen())
        return false;
    // Must precede deadlineAfter, which computes the deadline from this timeout.
    link.SetTimeout(IdentityWaitMs);
    link.SendLong(IdentityRequest.data(), IdentityRequest.size());
    Clock& clock = link.clock();
    const std::uint32_t deadline = deadlineAfter(link);
    IdentityCollector collector(link.kind());
    switch (link.kind()) {
    case LinkKind::Midi:
        // The deadline is checked after every byte too, so that a flood of input cannot hold
        // the wait past it.
        for (;;) {
            // Noted before looking for a byte, so that waitUntil can tell that something arrived
            // between the look and the wait and need not sleep through it.
            const std::uint64_t seen = clock.wakeup().generation();
            std::uint8_t byte = 0;
            const bool took = link.TakeInputByte(byte);
            if (took && collector.feed(byte)) {
                identity = collector.identity();
                return true;
            }
            if (deadlinePassed(clock.milliseconds(), deadline) || clock.wakeup().cancelRequested())
                return false;
            // Waits only when the input was empty; otherwise the next byte is taken straight away.
            if (!took)
                clock.waitUntil(deadline, seen);
        }
    case LinkKind::Serial:
        do {
            std::array<std::uint8_t, SerialIdentityChunk> chunk{};
            std::size_t got = 0;
            link.ReadBytes(chunk.data(), chunk.size(), got);
            // Bytes of the chunk behind a completed reply are dropped.
            for (std::size_t i = 0; i < got; ++i) {
                if (collector.feed(chunk[i])) {
                    identity = collector.identity();
                    return true;
                }
            }
        } while (!deadlinePassed(clock.milliseconds(), deadline) &&
                 !clock.wakeup().cancelRequested());
        return false;
    case LinkKind::None:
        break;
    }
    return false;
}

// True when the command was built and sent; whether the board accepted it is for WaitAnswer to
// find out.
bool SendErase(BoardLink& link, const BoardIdentity& board, std::uint32_t address,
               std::uint32_t length) {
    std::array<std::uint8_t, EraseCommandMaxBytes> message{};
    const std::size_t size = BuildEraseCommand(board, address, length, message);
    return size != 0 && link.SendLong(message.data(), size);
}

void SendDataPacket(BoardLink& link, const BoardIdentity& board, std::uint32_t address,
                    std::span<const std::uint8_t> wordBytes, std::uint8_t command, bool shortForm) {
    std::array<std::uint8_t, SysExBufferSize> message{};
    const std::size_t size =
        BuildDataPacket(board, address, wordBytes, command, shortForm, message);
    // A packet that BuildDataPacket refused is not sent at all.
    if (size != 0)
        link.SendLong(message.data(), size);
}

// Waits for the board's verdict on the last command. The link's timeout covers the whole wait, not
// each byte, and a cancel request ends it early with whatever the collector has by then.
AnswerCode WaitAnswer(BoardLink& link, const BoardIdentity& board) {
    const LinkKind kind = link.kind();
    if (kind == LinkKind::None)
        return AnswerTimeout;
    Clock& clock = link.clock();
    const std::uint32_t deadline = deadlineAfter(link);
    AnswerCollector collector(kind, board);
    while (!deadlinePassed(clock.milliseconds(), deadline) && !clock.wakeup().cancelRequested()) {
        // Taken before the input is checked, for the same reason as in RequestIdentity.
        const std::uint64_t seen = clock.wakeup().generation();
        if (kind == LinkKind::Midi) {
            if (link.InputAvailable() == 0) {
                clock.waitUntil(deadline, seen);
                continue;
            }
            // One batch: every byte present now; those after a complete answer are dropped.
            for (std::size_t batch = link.InputAvailable(); batch > 0; --batch) {
                std::uint8_t byte = 0;
                link.TakeInputByte(byte);
                collector.feed(byte);
            }
        } else {
            std::uint8_t byte = 0;
            std::size_t got = 0;
            // Reading single bytes lets the deadline be checked after each one and leaves input
            // behind a complete answer unread.
            if (link.ReadBytes(&byte, 1, got) && got == 1)
                collector.feed(byte);
        }
        if (collector.done())
            return collector.result();
    }
    return collector.result();
}

// Bit 15 marks the value as set; bits 0 to 6 and 8 to 14 are the two numbers. 0x8305 gives 5 and
// 3, while 0x0305 gives none.
std::optional<BankSelection> bankSelectionOf(std::uint16_t selection) {
    if (!(selection & 0x8000))
        return std::nullopt;
    return BankSelection{static_cast<std::uint8_t>(selection & 0x7F),
                         static_cast<std::uint8_t>((selection >> 8) & 0x7F)};
}

void SelectBankProgram(BoardLink& link, std::uint16_t selection) {
    const std::optional<BankSelection> chosen = bankSelectionOf(selection);
    if (!link.isOpen() || !chosen)
        return;
    // The bank select goes first on each channel, because in MIDI it takes effect with the program
    // change that follows. Channel index 3 sends B3 00 with the bank, then C3 with the program.
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        const std::array<std::uint8_t, 3> bankSelect = {static_cast<std::uint8_t>(0xB0 + channel),
                                                        0x00, chosen->bank};
        link.SendShort(bankSelect.data(), bankSelect.size());
        const std::array<std::uint8_t, 2> programChange = {
            static_cast<std::uint8_t>(0xC0 + channel), chosen->program};
        link.SendShort(programChange.data(), programChange.size());
    }
}

bool SendPostIdentifyNotice(BoardLink& link, std::uint8_t value) {
    std::array<std::uint8_t, PostIdentifyNoticeBytes> message{};
    BuildPostIdentifyNotice(value, message);
    return link.SendLong(message.data(), message.size());
}

// Asks the board to change speed and returns whether it agreed; the link itself is not switched
// here. The caller supplies the wait, and one read afterwards collects what came in.
bool AskForFastSerialSpeed(BoardLink& link, std::span<std::uint8_t> buffer,
                           const std::function<void(std::uint32_t)>& wait) {
    link.SendLong(BaudSwapRequest.data(), BaudSwapRequest.size());
    link.SetTimeout(BaudSwapAnswerMs);
    wait(BaudSwapAnswerMs);
    std::size_t got = 0;
    link.ReadBytes(buffer.data(), buffer.size(), got);
    // Only the bytes just read are searched; the rest of the buffer may hold older content.
    const auto received = buffer.first(got);
    return std::find(received.begin(), received.end(), BaudSwapAgreed) != received.end();
}

// ---- Interpreting an identity ----------------------------------------------------------------

namespace {

// Codes 0 and 1 mean RAM, other codes flash. Flash replaces an undecided type directly, but a RAM
// setting only if the user agrees.
void applyMemoryType(std::uint8_t code, std::uint16_t& memoryTypeIndex,
                     FlashSwitchQuestion& question) {
    if (code == 0 || code == 1) {
        memoryTypeIndex = MemoryTypeRam;
    } else if (memoryTypeIndex == MemoryTypeUndecided) {
        memoryTypeIndex = MemoryTypeFlash;
    } else if (memoryTypeIndex == MemoryTypeRam) {
        if (question.askSwitchToFlash())
            memoryTypeIndex = MemoryTypeFlash;
    }
}

// The board table's row whose settings apply to this board, or null.
const BoardRow* settingsRow(const BoardIdentity& identity) {
    const BoardRow* row = findBoardRow(identity.model, identity.device);
    return row && row->settingsDevice == identity.device &&
                   (!row->onlyForVersionZero || identity.version == 0)
               ? row
               : nullptr;
}

// Character 0 is the top byte: in 0x312E3035, the text "1.05", character 0 gives 1 and character 3
// gives 5.
std::int32_t digit(std::uint32_t version, int character) {
    return static_cast<std::int32_t>((version >> (8 * (3 - character))) & 0xFF) - 0x30;
}

} // namespace

std::optional<BoardPacketSize> boardPacketSize(const BoardIdentity& identity) {
    std::optional<BoardPacketSize> fixed;
    if (identity.code & 0x80) {
        const std::uint32_t announced = 1u << (identity.code & 0x1F);
        if (announced >= MinDataPacketSize && announced <= MaxDataPacketSize)
            fixed = BoardPacketSize{announced, PacketSizeSetter::Code};
    }
    if (const BoardRow* row = settingsRow(identity); row && row->packetSize != 0)
        fixed = BoardPacketSize{row->packetSize, PacketSizeSetter::BoardTable};
    return fixed;
}

std::string InterpretIdentity(const BoardIdentity& identity, std::uint32_t destinationAddress,
                              BoardState& board, IdentityTargets targets,
                              FlashSwitchQuestion& question) {
    if (targets.memoryTypeIndex)
        applyMemoryType(identity.code, *targets.memoryTypeIndex, question);

    if (const std::optional<BoardPacketSize> fixed = boardPacketSize(identity);
        fixed && targets.packetSize)
        *targets.packetSize = fixed->words;

    if (const BoardRow* row = settingsRow(identity)) {
        if (row->shortPacketForm && targets.shortPacketForm)
            *targets.shortPacketForm = true;
        if (row->firmwareUpdateAllowed)
            board.firmwareUpdateAllowed = true;
    }

    board.writeBaseOverride = 0;
    if (identity.device == 24 || identity.device == 25) {
        board.firmwareUpdateAllowed = true;
        if (destinationAddress == 0)
            board.writeBaseOverride = FirmwareWriteBase;
    }

    board.boardFwMinor = 10 * digit(identity.version, 2) + digit(identity.version, 3);
    board.boardFwMajor = digit(identity.version, 0);
    const BoardRow* named = findBoardRow(identity.model, identity.device);
    return named ? named->name : std::string();
}

// Stops at the first zero byte, so version 0 gives an empty text.
std::string versionText(std::uint32_t version) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((version >> shift) & 0xFF);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

std::string BuildBoardDescription(const BoardIdentity& identity, const std::string& name) {
    if (!name.empty())
        return name + format(text(Text::FirmwareVersionLine).c_str(),
                             versionText(identity.version).c_str(), identity.version);
    return text(Text::GeneralBoard) + identityDetails(identity);
}

std::string identityDetails(const BoardIdentity& identity) {
    return format(text(Text::IdentityDetails).c_str(), identity.code, identity.device,
                  identity.model, versionText(identity.version).c_str(), identity.version);
}

// ---- The board table -------------------------------------------------------------------------

namespace {

// Rows that end after the name carry no special settings. Each model number occurs once; a second
// row for a model has to stand before one with AnyDevice, since findBoardRow takes the first
// match.
constexpr auto Boards = std::to_array<BoardRow>({
    {1, AnyDevice, "Tonquill Q4"},
    {2, AnyDevice, "Tonquill Q4 Plus"},
    {4, AnyDevice, "Tonquill Q4 Dev Kit"},
    {5, AnyDevice, "Tonquill Q4 Mini"},
    {6, AnyDevice, "Tonquill Q4 Wave"},
    {7, AnyDevice, "Tonquill Q6S"},
    {8, AnyDevice, "Tonquill Q6S Plus"},
    {9, AnyDevice, "Tonquill Q4 Lite", 3, 124, true, false},
    {10, AnyDevice, "Tonquill Q6S Dev Kit"},
    {11, AnyDevice, "Tonquill Q6S Mini"},
    {16, AnyDevice, "Tonquill Q4 OEM"},
    {17, AnyDevice, "Tonquill Q6S OEM"},
    {18, AnyDevice, "Tonquill Q4 Lite II", 3, 124, true, true},
    {19, AnyDevice, "Tonquill Q6S Wave"},
    {20, AnyDevice, "Tonquill Q4 USB", 20, 32, false, false, true},
    {22, AnyDevice, "Tonquill Q6S USB", 2, 32, false, false, true},
    {23, AnyDevice, "Tonquill Q4 Stage"},
    {24, AnyDevice, "Tonquill Q6S Stage"},
    {25, AnyDevice, "Tonquill Q4 Module"},
    {26, AnyDevice, "Tonquill Q4 Lite III", 1, 124, true, false},
    {30, 17, "Tonquill Q4 Expander"},
    {31, 15, "Tonquill Q4 Sound Card"},
    {32, 18, "Tonquill Q6S Expander"},
    {33, 16, "Tonquill Q6S Sound Card"},
    {34, 20, "Tonquill Q4 USB II"},
    {35, 25, "Tonquill Q6S Studio"},
    {36, 24, "Tonquill Q4 Studio"},
    {37, 26, "Tonquill Q4 Lite Kit"},
    {38, 23, "Tonquill Q4 Piano"},
    {39, 28, "Tonquill Q6S Synth"},
    {40, 28, "Tonquill Q6S Synth XL"},
    {41, 29, "Tonquill Q6S Organ"},
    {42, AnyDevice, "Tonquill Q6S Lite", 4, 124, true, true},
    {43, 31, "Tonquill Q6S Rack"},
    {44, 29, "Tonquill Q6S Organ XL"},
    {45, 30, "Tonquill Q4 Rack"},
    {46, 28, "Tonquill Q6S Synth SE"},
    {47, 27, "Tonquill Q4 Arranger"},
    {48, 27, "Tonquill Q4 Arranger XL"},
    {49, 27, "Tonquill Q4 Arranger SE"},
    {255, AnyDevice, "Other custom board"},
});

} // namespace

std::span<const BoardRow> boardTable() {
    return Boards;
}

// Returns null for an unlisted model and also for a listed one with the wrong device: model 30
// matches only with device 17. The pointer refers to the constant table, so it stays valid for the
// whole run.
const BoardRow* findBoardRow(std::uint8_t model, std::uint8_t device) {
    for (const BoardRow& row : Boards)
        if (row.model == model && (row.device == AnyDevice || row.device == device))
            return &row;
    return nullptr;
}

} // namespace boardload
