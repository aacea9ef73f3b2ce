/*
 * Turns messages into bytes, feeds them to a simulated board and collects what it sends back, so a
 * test can compare that with the answers built here. One BoardConfig yields both the board and the
 * identity that the builders put into commands and answers. The recorder and the timeline share
 * one simulated clock, which DirectBoard moves on after each message.
 */
#pragma once
// A board wired to a recording output on virtual time, and builders of the loader's messages.

#include "boardload/protocol.h"
#include "sim/board.h"

#include <cstdint>
#include <span>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

struct Sent {
    std::uint64_t atMicros;
    Bytes bytes;
};

class RecordingOutput final : public sim::BoardOutput {
public:
    explicit RecordingOutput(boardload::SimulatedClock& simulatedClock) : clock(simulatedClock) {}
    void send(Bytes message) override { sent.push_back({clock.nowMicros(), std::move(message)}); }
    // Everything sent so far, and forgets it.
    std::vector<Bytes> take() {
        std::vector<Bytes> messages;
        // The stamps are dropped with the clear, so a test that checks timing must read sent
        // before it calls this.
        for (auto& item : sent) {
            messages.push_back(std::move(item.bytes));
        }
        sent.clear();
        return messages;
    }
    std::vector<Sent> sent;

private:
    boardload::SimulatedClock& clock;
};

inline boardload::BoardIdentity identityOf(const sim::BoardConfig& config) {
    return {config.code, config.device, config.model, config.version};
}

inline Bytes eraseCommand(const boardload::BoardIdentity& board, std::uint32_t address,
                          std::uint32_t length) {
    std::array<std::uint8_t, boardload::EraseCommandMaxBytes> out{};
    const std::size_t n = boardload::BuildEraseCommand(board, address, length, out);
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

inline Bytes dataPacket(const boardload::BoardIdentity& board, std::uint32_t address,
                        const std::vector<std::uint16_t>& words, bool shortForm = false) {
    Bytes wordBytes;
    // Low byte first: the word 0x1234 goes in as 34 12.
    for (const std::uint16_t w : words) {
        wordBytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        wordBytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    Bytes out(boardload::SysExBufferSize);
    const std::size_t n = boardload::BuildDataPacket(board, address, wordBytes, 0, shortForm, out);
    out.resize(n);
    return out;
}

inline Bytes answerBytes(const boardload::BoardIdentity& board, std::uint8_t status) {
    return {0xF0,         0x00,        0x20,   0x00, boardload::wireCode(board.code),
            board.device, board.model, status, 0xF7};
}

inline Bytes identityReplyBytes(const boardload::BoardIdentity& board) {
    const std::uint32_t v = board.version;
    // Seven bits of each version byte, since a data byte inside a SysEx must stay below 0x80:
    // 0x312E3035 goes out as 31 2E 30 35, but a byte 0x85 as 05.
    const auto part = [v](int shift) { return static_cast<std::uint8_t>((v >> shift) & 0x7F); };
    return {0xF0,         0x7E,        0x7F,     0x06,     0x02,
            0x00,         0x20,        0x00,     0x00,     boardload::wireCode(board.code),
            board.device, board.model, part(24), part(16), part(8),
            part(0),      0xF7};
}

// Words n, n+1, ... as test data.
inline std::vector<std::uint16_t> countingWords(std::size_t count, std::uint16_t first) {
    std::vector<std::uint16_t> words(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The cast wraps past 0xFFFF: three words from 0xFFFE are FFFE, FFFF, 0000.
        words[i] = static_cast<std::uint16_t>(first + i);
    }
    return words;
}

// A board on a MIDI or serial connection, on virtual time.
struct DirectBoard {
    // Unlike faults, config is not moved, because identityOf reads it again after board is built.
    explicit DirectBoard(sim::BoardConfig config = {}, sim::FaultPlan faults = {},
                         boardload::LinkKind kind = boardload::LinkKind::Midi)
        : board(config, std::move(faults), timeline), output(clock), line(board, output, kind),
          identity(identityOf(config)) {}

    // Sends and lets a second of virtual time pass.
    void send(const Bytes& bytes,
              boardload::SerialSpeed speed = boardload::SerialSpeed::Baud38400) {
        line.receive(bytes.data(), bytes.size(), speed);
        clock.advance(1'000'000);
    }
    std::vector<Bytes> exchange(const Bytes& bytes) {
        // Anything an earlier send left untaken comes back too, ahead of this message's answers.
        send(bytes);
        return output.take();
    }

    // Declaration order matters: timeline and output are built on clock, board on timeline, line
    // on board and output.
    boardload::SimulatedClock clock;
    sim::VirtualTimeline timeline{clock};
    sim::SimBoard board;
    RecordingOutput output;
    sim::BoardConnection line;
    boardload::BoardIdentity identity;
};

} // namespace simtest
