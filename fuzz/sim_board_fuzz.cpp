// The simulated board's receiving side (message framer and message handling) on an arbitrary
// byte stream from the loader, in pieces over virtual time, on a MIDI or a serial line. Whatever
// arrives, the board only sends well-formed messages, and its memory holds nothing but the words
// of packets it accepted.
//
// Input: [flags], then the loader's bytes as pieces (byte_pieces.h); on serial a flagged piece is
// sent at the speed the board is not listening at.
//   flags bit 0: serial line (else MIDI); bit 1: short packet form; bit 2: agrees to the speed
//   change; bit 3: RAM board; bit 4: device 24 (firmware at 0x4000000); bit 5: stray real-time
//   bytes; bit 6: a foreign answer before each; bit 7: NACK to every first sending.

#include "boardload/protocol.h"
#include "fuzz/byte_pieces.h"
#include "fuzz/invariant.h"
#include "sim/board.h"

#include <vector>

using namespace sim;
using fuzz::require;
using Bytes = std::vector<std::uint8_t>;

namespace {

class CheckedOutput final : public BoardOutput {
public:
    explicit CheckedOutput(bool serialLine) : serial(serialLine) {}

    void send(Bytes message) override {
        require(!message.empty());
        if (message.size() == 1) {
            const std::uint8_t byte = message[0];
            require(byte == 0xFE || byte == 0xF8 || (serial && byte == boardload::BaudSwapAgreed));
            return;
        }
        require(message.front() == 0xF0 && message.back() == 0xF7);
        for (std::size_t i = 1; i + 1 < message.size(); ++i) {
            require(message[i] < 0x80);
        }
    }

private:
    bool serial;
};

// Every written word lies in a packet the board accepted.
void checkMemory(const SimBoard& board) {
    const auto& packets = board.record().packets;
    for (const auto& [address, word] : board.memory().writtenWords()) {
        bool covered = false;
        for (const PacketRecord& packet : packets) {
            covered = covered || (packet.accepted && address - packet.address < packet.words);
        }
        require(covered);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const bool serial = flags & 1;
    BoardConfig config;
    config.shortPacketForm = flags & 2;
    config.answersBaudSwap = flags & 4;
    if (flags & 8) {
        config.code = 0x01;
    }
    if (flags & 16) {
        config.device = 24;
    }
    FaultPlan faults;
    faults.strayRealTime = flags & 32;
    faults.foreignAnswerFirst = flags & 64;
    if (flags & 128) {
        faults.packetFaults = {{1, Reply::withStatus(boardload::StatusNack), 1},
                               {2, Reply::silence(), 1},
                               {3, Reply::withStatus(0x42), 1}};
    }

    boardload::SimulatedClock clock;
    VirtualTimeline timeline(clock);
    SimBoard board(config, faults, timeline);
    CheckedOutput output(serial);
    BoardConnection line(board, output,
                         serial ? boardload::LinkKind::Serial : boardload::LinkKind::Midi);

    for (const fuzz::BytePiece& piece : fuzz::bytePieces({data + 1, size - 1})) {
        clock.advance(piece.delayMicros);
        boardload::SerialSpeed speed = board.serialSpeed();
        if (piece.flagged) {
            speed = speed == boardload::SerialSpeed::Baud38400 ? boardload::SerialSpeed::Baud115200
                                                               : boardload::SerialSpeed::Baud38400;
        }
        line.receive(piece.bytes.data(), piece.bytes.size(), speed);
    }
    if (serial) {
        line.loaderClosed();
    }
    // Long enough for any erase of a plausible range, a restart and the speed fall-back.
    clock.advance(60'000'000);
    checkMemory(board);
    return 0;
}
