#pragma once
// The simulated board: the board's side of every exchange with the loader. It answers the
// identity request, erases the sectors an erase command's range touches, checks and stores data
// packets in a sparse memory image, agrees to the serial speed change, restarts after a firmware
// image was written, and misbehaves as its FaultPlan says. It knows no transport: a
// BoardConnection carries the loader's bytes in and the board's messages out, and a Timeline
// says when things happen.
//
//     sim::SimBoard board(config, faults, timeline);
//     sim::BoardConnection line(board, output, boardload::LinkKind::Midi);
//     line.receive(bytes, count);           // what the loader sent, whole or in pieces
//     board.memory(), board.record()        // what it did

#include "boardload/link.h"
#include "sim/fault_plan.h"
#include "sim/memory_image.h"
#include "sim/message_framer.h"
#include "sim/timeline.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct BoardConfig {
    std::uint8_t code = 0x87; // flash, announces 128-word packets
    std::uint8_t device = 0x05;
    std::uint8_t model = 0x07;
    std::uint32_t version = 0x312E3035; // "1.05"
    // The board takes ShortDataPacket (no board fields, no checksum) and answers none of them.
    bool shortPacketForm = false;
    // On a serial link, answers BaudSwapRequest with FC and then listens at 115200 baud.
    bool answersBaudSwap = false;
    std::uint32_t eraseMillisPerSector = 20;
    // How long the board stays silent when it starts new firmware (or reboots).
    std::uint32_t restartMillis = 3000;
    // Where a firmware image is written; unset: 0x4000000 for devices 24 and 25, else 0.
    std::optional<std::uint32_t> firmwareAddress{};
    // Without an erase command announcing its range, a firmware image counts as complete this
    // long after its last packet.
    std::uint32_t firmwareSettleMillis = 1000;
    // After the speed change the board falls back to 38400 baud once the line was quiet this long
    // (a board that was left alone), or when the port opened at 115200 is closed again.
    std::uint32_t fastLineQuietMillis = 5000;

    std::uint32_t firmwareWordAddress() const;
    bool isRamBoard() const { return code == 0 || code == 1; }
};

// "1.05" -> 0x312E3035; false unless the text has exactly four ASCII characters (7-bit, so that
// they can travel in the identity reply).
bool versionFromText(const std::string& text, std::uint32_t& version);

// Where a board's messages go: towards the loader, over whatever carries them.
class BoardOutput {
public:
    virtual ~BoardOutput() = default;
    // One MIDI message (system exclusive or short) or, on a serial link, the bytes as they stand.
    virtual void send(std::vector<std::uint8_t> message) = 0;
};

// What the board did, for tests and for the log's summary.
struct PacketRecord {
    std::uint32_t address = 0;
    std::uint32_t words = 0;
    unsigned packet = 0;  // number within its transfer
    unsigned sending = 0; // 1 for the first sending of that packet
    // The status answered; empty for a short-form packet or when the board kept silent.
    std::optional<std::uint8_t> status;
    bool accepted = false;
};

struct EraseRecord {
    std::uint32_t address = 0;
    std::uint32_t length = 0;
    std::uint32_t sectors = 0;
};

struct ProgramSelection {
    unsigned channel = 0; // 0..15
    std::uint8_t bank = 0;
    std::uint8_t program = 0;
    bool operator==(const ProgramSelection&) const = default;
};

struct BoardRecord {
    unsigned identityRequests = 0;
    unsigned identityReplies = 0;
    std::vector<EraseRecord> erasures;
    std::vector<PacketRecord> packets;
    unsigned rebootRequests = 0;
    std::vector<ProgramSelection> programSelections;
    std::vector<std::uint8_t> postIdentifyNotices;
    unsigned baudSwapRequests = 0;
    unsigned baudSwapsAgreed = 0;
    unsigned restarts = 0;
    // Messages and bytes the board ignored, each described in one line.
    std::vector<std::string> ignored;
};

class BoardConnection;

class SimBoard {
public:
    SimBoard(BoardConfig config, FaultPlan faults, Timeline& timeline);
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // One readable line per exchange; without a handler nothing is logged.
    void setLog(std::function<void(const std::string&)> handler) { log = std::move(handler); }
    // Told true when the board goes silent to restart and false when it runs again, so that a
    // transport can let its device vanish meanwhile, as a USB board does.
    void setRestartObserver(std::function<void(bool restarting)> observer) {
        restartObserver = std::move(observer);
    }

    const BoardConfig& config() const { return settings; }
    std::uint32_t version() const { return currentVersion; }
    bool isRestarting() const { return restarting; }
    // The speed a serial line must run at for the board to understand it.
    boardload::SerialSpeed serialSpeed() const { return listenSpeed; }
    const MemoryImage& memory() const { return image; }
    MemoryImage& memory() { return image; }
    const BoardRecord& record() const { return history; }

    // Goes silent for the restart time and comes back with the version of the firmware image in
    // memory, if there is one; as after a reboot request.
    void restart();

private:
    friend class BoardConnection;

    struct Transfer {
        bool announced = false; // an erase command gave the range
        std::uint32_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t cursor = 0; // where the next packet must begin
        unsigned accepted = 0;    // packets accepted so far
        std::optional<std::uint32_t> lastAccepted;
        std::optional<std::uint32_t> pendingAddress; // the packet being sent again after a NACK
        unsigned sendings = 0;
    };

    void handle(BoardConnection& line, const std::vector<std::uint8_t>& message);
    void handleChannelMessage(BoardConnection& line, const std::vector<std::uint8_t>& message);
    void handleBoardSysEx(BoardConnection& line, const std::vector<std::uint8_t>& message);
    void handleErase(BoardConnection& line, const std::vector<std::uint8_t>& message);
    void handleDataPacket(BoardConnection& line, const std::vector<std::uint8_t>& message);
    void handleShortDataPacket(const std::vector<std::uint8_t>& message);
    void replyIdentity(BoardConnection& line);
    void answer(BoardConnection& line, const Reply& reply, std::uint64_t delayMicros = 0);
    void emit(BoardConnection& line, std::vector<std::uint8_t> message,
              std::uint64_t delayMicros = 0);

    // A packet of words at address; false (with the reason) when it does not continue the
    // announced range.
    bool continuesRange(std::uint32_t address, std::string& reason) const;
    void store(std::uint32_t address, const std::vector<std::uint16_t>& words);
    void checkFirmwareComplete(std::uint32_t address);
    std::optional<std::uint32_t> imageVersion() const;
    void agreeToBaudSwap(BoardConnection& line);
    void heardAt();
    void watchFastLine();
    void fallBackToStandardSpeed(const char* why);
    void lineClosed();
    void ignore(const std::string& what);
    void note(const std::string& line);

    BoardConfig settings;
    FaultPlan plan;
    Timeline& timeline;
    std::function<void(const std::string&)> log;
    std::function<void(bool)> restartObserver;
    MemoryImage image;
    BoardRecord history;
    Transfer transfer;
    std::uint32_t currentVersion;
    bool restarting = false;
    std::uint64_t busyUntil = 0; // erasing: messages before this are not heard
    std::uint64_t firmwareWriteSerial = 0;
    boardload::SerialSpeed listenSpeed = boardload::SerialSpeed::Baud38400;
    bool fastLineInUse = false; // bytes came at 115200 since the speed change
    std::uint64_t lastHeardMicros = 0;
    std::uint8_t bankOfChannel[16] = {};
    std::uint8_t nrpnMsb = 0x7F;
    std::uint8_t nrpnLsb = 0x7F;
    EventScope scope;
};

// One link into the board: a MIDI output/input pair or a serial line. It cuts the loader's bytes
// into messages and hands the board's messages to its output.
class BoardConnection {
public:
    BoardConnection(SimBoard& board, BoardOutput& output, boardload::LinkKind kind);
    BoardConnection(const BoardConnection&) = delete;
    BoardConnection& operator=(const BoardConnection&) = delete;

    // Bytes from the loader; on a serial line, sent at the given speed (bytes at a speed the
    // board does not listen at are garbage to it).
    void receive(const std::uint8_t* bytes, std::size_t count,
                 boardload::SerialSpeed speed = boardload::SerialSpeed::Baud38400);
    // Serial: the loader closed its port.
    void loaderClosed() { board.lineClosed(); }
    bool isSerial() const { return serial; }

private:
    friend class SimBoard;

    SimBoard& board;
    BoardOutput& output;
    bool serial;
    MessageFramer framer;
    EventScope scope;
};

} // namespace sim
