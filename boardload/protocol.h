#pragma once
// Every byte the loader exchanges with a board: the identity query and reply, erase commands and
// data packets with the board's answers, the serial speed change, the reboot request, the bank
// selection after an upload and the notice after identifying short-form boards; and how an
// identity reply turns into memory type, packet size, board settings and a description.

#include "boardload/link.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace boardload {

// ---- Identity and answers --------------------------------------------------------------------

struct BoardIdentity {
    std::uint8_t code = 0xFF;
    std::uint8_t device = 0xFF;
    std::uint8_t model = 0xFF;
    // Four ASCII characters, the first in the top byte: "1.05" is 0x312E3035.
    std::uint32_t version = 0xFFFFFFFF;

    bool operator==(const BoardIdentity&) const = default;
};

using AnswerCode = std::uint16_t;
constexpr AnswerCode AnswerAck = 0x5E00;
constexpr AnswerCode AnswerAbort = 0x5E01;
constexpr AnswerCode AnswerNack = 0x5E02;
constexpr AnswerCode AnswerTimeout = 0x5E03;
constexpr AnswerCode AnswerUnknown = 0x5E04;

// Status bytes of a BoardAnswer.
constexpr std::uint8_t StatusAck = 0x05;
constexpr std::uint8_t StatusNack = 0x06;
constexpr std::uint8_t StatusAbort = 0x07;

// ---- Field encodings -------------------------------------------------------------------------

// A code with bit 7 set travels as (code & 0x3F) | 0x40; others unchanged.
std::uint8_t wireCode(std::uint8_t code);
// A received code byte with bit 6 set reads as (byte & 0x3F) + 0x80.
std::uint8_t codeFromWire(std::uint8_t byte);
// (0 - sum) & 0x7F over the given bytes: the bytes and the checksum add up to a multiple of 128.
std::uint8_t checksum(std::span<const std::uint8_t> bytes);
// 5 bytes: bits 28..31 of the word address with the 3-bit command, then 7-bit groups.
void encodeAddress(std::uint32_t address, std::uint8_t command, std::uint8_t* out);
// 4 bytes, and a fifth for lengths of 0x10000000 and more; returns how many were written.
std::size_t encodeLength(std::uint32_t length, std::uint8_t* out);
// 3 bytes for one 16-bit word: bits 14..15, 7..13, 0..6.
void encodeWord(std::uint16_t word, std::uint8_t* out);

// ---- Messages --------------------------------------------------------------------------------

constexpr std::array<std::uint8_t, 4> SysExHeader = {0xF0, 0x00, 0x20, 0x00};
constexpr std::array<std::uint8_t, 6> IdentityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
// Serial link only; a board about to switch to 115200 baud answers BaudSwapAgreed.
constexpr std::array<std::uint8_t, 3> BaudSwapRequest = {0xB0, 0x66, 0x7E};
constexpr std::uint8_t BaudSwapAgreed = 0xFC;
// Three control changes on channel 1 (NRPN 37/52, data entry 23), sent as one block.
constexpr std::array<std::uint8_t, 9> RebootRequest = {0xB0, 0x63, 0x37, 0xB0, 0x62,
                                                       0x52, 0xB0, 0x06, 0x23};

constexpr std::size_t IdentityReplyBytes = 17;
constexpr std::size_t BoardAnswerBytes = 9;
constexpr std::size_t EraseCommandMaxBytes = 19;
constexpr std::size_t PostIdentifyNoticeBytes = 7;
constexpr std::size_t MaxPacketWords = 256;
constexpr std::size_t dataPacketBytes(std::size_t words, bool shortForm) {
    return (shortForm ? 10 : 14) + 3 * words;
}
static_assert(dataPacketBytes(MaxPacketWords, false) == SysExBufferSize);

// Erase command for [address, address + length) words into out; 18 or 19 bytes. 0 when the
// length cannot be expressed (2^31 words or more).
std::size_t BuildEraseCommand(const BoardIdentity& board, std::uint32_t address,
                              std::uint32_t length,
                              std::span<std::uint8_t, EraseCommandMaxBytes> out);
// Data packet of wordBytes.size() / 2 little-endian words into out: DataPacket, or
// ShortDataPacket (no board fields, no checksum) in short form. 0 when wordBytes is odd, holds
// more than MaxPacketWords words or out is too small.
std::size_t BuildDataPacket(const BoardIdentity& board, std::uint32_t address,
                            std::span<const std::uint8_t> wordBytes, std::uint8_t command,
                            bool shortForm, std::span<std::uint8_t> out);
// F0 00 20 00 43 v F7.
void BuildPostIdentifyNotice(std::uint8_t value,
                             std::span<std::uint8_t, PostIdentifyNoticeBytes> out);

// ---- Collectors ------------------------------------------------------------------------------
// Fed one received byte at a time, so that the waits and the fuzzers share them.

// The bytes of one message under way: an F0 starts it, later bytes are kept while there is room.
template <std::size_t Size> struct MessageUnderWay {
    std::array<std::uint8_t, Size> bytes{};
    std::size_t count = 0;
    bool collecting = false;

    // Outside a message only F0 counts; true when the byte started one.
    bool start(std::uint8_t byte) {
        if (byte != 0xF0)
            return false;
        bytes[0] = byte;
        count = 1;
        collecting = true;
        return true;
    }
    void keep(std::uint8_t byte) {
        if (count < Size)
            bytes[count++] = byte;
    }
};

// Assembles an IdentityReply. On MIDI a status byte other than F0 and F7 cancels a reply under
// way; on serial the F7 must land at offset 16.
class IdentityCollector {
public:
    explicit IdentityCollector(LinkKind link);
    // True when this byte completed a valid reply; identity() then holds it.
    bool feed(std::uint8_t byte);
    const BoardIdentity& identity() const { return reply; }

private:
    LinkKind link;
    MessageUnderWay<IdentityReplyBytes> message;
    BoardIdentity reply;
};

// Assembles the BoardAnswer for one board. On MIDI real-time bytes are dropped and an answer
// with an unknown status is remembered while the wait goes on; on serial the answer is judged at
// its ninth byte, and nine bytes without F7 end the wait.
class AnswerCollector {
public:
    AnswerCollector(LinkKind link, const BoardIdentity& board);
    // True when the wait is over; result() is then final and later bytes are ignored.
    bool feed(std::uint8_t byte);
    bool done() const { return finished; }
    // AnswerTimeout until an answer was taken (AnswerUnknown once one with an unknown status
    // came on MIDI).
    AnswerCode result() const { return answer; }

private:
    bool feedMidi(std::uint8_t byte);
    bool feedSerial(std::uint8_t byte);
    bool forThisBoard() const;
    bool finish(AnswerCode code);

    LinkKind link;
    std::array<std::uint8_t, 3> expected;
    MessageUnderWay<BoardAnswerBytes> message;
    bool finished = false;
    AnswerCode answer = AnswerTimeout;
};

// ---- Operations on the link ------------------------------------------------------------------

// Sends IdentityRequest and waits 400 ms (left as the link's timeout) for the reply. False, with
// the identity at its 0xFF values, when the link is closed or no valid reply came.
bool RequestIdentity(BoardLink& link, BoardIdentity& identity);
// Result of the send; false without sending when the length cannot be expressed.
bool SendErase(BoardLink& link, const BoardIdentity& board, std::uint32_t address,
               std::uint32_t length);
// The words come little-endian from wordBytes (2 bytes each, at most MaxPacketWords words).
void SendDataPacket(BoardLink& link, const BoardIdentity& board, std::uint32_t address,
                    std::span<const std::uint8_t> wordBytes, std::uint8_t command, bool shortForm);
// Waits up to the link's timeout for this board's answer.
AnswerCode WaitAnswer(BoardLink& link, const BoardIdentity& board);
// The bank and program a selection word names: bit 15 set, the program in bits 8-14, the bank
// in bits 0-6. None when bit 15 is clear.
struct BankSelection {
    std::uint8_t bank = 0;
    std::uint8_t program = 0;
    bool operator==(const BankSelection&) const = default;
};
std::optional<BankSelection> bankSelectionOf(std::uint16_t selection);
// For a selection word with bit 15 set, on each channel c: B0+c 00 bank, then C0+c program.
// Nothing while the link is closed or bit 15 is clear.
void SelectBankProgram(BoardLink& link, std::uint16_t selection);
bool SendPostIdentifyNotice(BoardLink& link, std::uint8_t value = 0);

// The pauses of the serial speed change: for the board's agreement, and before the reopening.
constexpr std::uint32_t BaudSwapAnswerMs = 200;
constexpr std::uint32_t BaudSwapReopenMs = 2000;
// The serial speed change's question: sends BaudSwapRequest, lets BaudSwapAnswerMs pass through
// wait (a window keeps its events going there) and reads once, into buffer, what came back. True
// when the board agreed (BaudSwapAgreed among those bytes): it now listens at 115200 baud, and
// the link is to be closed and, BaudSwapReopenMs later, opened again at SpeedFast.
bool AskForFastSerialSpeed(BoardLink& link, std::span<std::uint8_t> buffer,
                           const std::function<void(std::uint32_t)>& wait);

// ---- Interpreting an identity ----------------------------------------------------------------

// What an identification leaves in the loader window's state.
struct BoardState {
    bool firmwareUpdateAllowed = false;
    std::uint32_t writeBaseOverride = 0;
    std::int32_t boardFwMajor = -1;
    std::int32_t boardFwMinor = -1;
};

// The optional references InterpretIdentity updates; null means not given.
struct IdentityTargets {
    std::uint32_t* packetSize = nullptr;
    std::uint16_t* memoryTypeIndex = nullptr; // 0xFFFF: undecided, takes the board's default
    bool* shortPacketForm = nullptr;
};

constexpr std::uint16_t MemoryTypeUndecided = 0xFFFF;
// A firmware image written at destination 0 on devices 24 and 25 goes here.
constexpr std::uint32_t FirmwareWriteBase = 0x4000000;

// The one question an identification may ask: whether a board registered with flash memory,
// set to RAM here, is to switch to flash.
class FlashSwitchQuestion {
public:
    virtual ~FlashSwitchQuestion() = default;
    // True for switching.
    virtual bool askSwitchToFlash() = 0;
};

// What sets a board's words per data packet, over what the window is set to: the code's
// announcement (bit 7 set, 2 to the power of its low five bits), then the board table's row.
enum class PacketSizeSetter { Code, BoardTable };
struct BoardPacketSize {
    std::uint32_t words;
    PacketSizeSetter setter;
};
// None when the board leaves the size to the window.
std::optional<BoardPacketSize> boardPacketSize(const BoardIdentity& identity);

// Applies a reply: memory type (asking the question when a registered flash board is set to
// RAM), packet size, the board table's settings, firmware version. Returns the display name,
// empty for a board outside the table.
std::string InterpretIdentity(const BoardIdentity& identity, std::uint32_t destinationAddress,
                              BoardState& board, IdentityTargets targets,
                              FlashSwitchQuestion& question);

// The board information text: the name and the firmware line, or "General board." with the
// code, device, model and firmware lines.
std::string BuildBoardDescription(const BoardIdentity& identity, const std::string& name);
// The code, device, model and firmware lines of an identity, each after a line break.
std::string identityDetails(const BoardIdentity& identity);

// The four characters of the version, top byte first (up to the first NUL).
std::string versionText(std::uint32_t version);

// ---- The board table -------------------------------------------------------------------------

constexpr int AnyDevice = -1;

struct BoardRow {
    std::uint8_t model;
    int device; // AnyDevice, or the one device the row is valid for
    const char* name;
    // Settings, applied only to the device settingsDevice (AnyDevice: the row has none).
    int settingsDevice = AnyDevice;
    std::uint32_t packetSize = 0; // 0: leaves the packet size alone
    bool shortPacketForm = false;
    bool firmwareUpdateAllowed = false;
    bool onlyForVersionZero = false; // the settings apply only to a board reporting version 0
};

std::span<const BoardRow> boardTable();
// The row for this model and device, or null.
const BoardRow* findBoardRow(std::uint8_t model, std::uint8_t device);

// ---- Data packet size ------------------------------------------------------------------------

// The words per data packet a loader window may be set to (LoaderDialog::SetDataPacketSize).
constexpr std::uint32_t MinDataPacketSize = 2;
constexpr std::uint32_t MaxDataPacketSize = 256;
constexpr std::uint32_t DefaultDataPacketSize = 128;

} // namespace boardload
