// RequestIdentity and WaitAnswer over a MIDI or a serial link, fed an arbitrary stream of board
// bytes arriving in pieces over virtual time. Neither wait may run past its deadline, report what
// the board never sent, or leave a failed identity with stale fields.
//
// Input: [flags] [timeout] [code device model], then the board's bytes as pieces (byte_pieces.h).
//   flags bit 0: serial link (else MIDI); bit 1: WaitAnswer (else RequestIdentity).
//   WaitAnswer waits 1 + 2 * timeout ms for the board of the code, device and model given.
//   A flagged piece reaches a MIDI input as a short message of its first bytes (the ring then
//   holds its status byte alone); on serial the flag means nothing.

#include "boardload/protocol.h"
#include "fuzz/byte_pieces.h"
#include "fuzz/invariant.h"
#include "testing/fake_systems.h"

#include <vector>

using namespace boardload;
using Bytes = std::vector<std::uint8_t>;
using fuzz::require;

namespace {

constexpr int AnyByte = 0x100;

// Where the stream holds the pattern (AnyByte matching any byte), each place in turn until the
// predicate accepts one.
template <typename Accept>
bool found(const Bytes& stream, const std::vector<int>& pattern, Accept accept) {
    for (std::size_t at = 0; at + pattern.size() <= stream.size(); ++at) {
        bool matches = true;
        for (std::size_t i = 0; i < pattern.size() && matches; ++i) {
            matches = pattern[i] == AnyByte || stream[at + i] == pattern[i];
        }
        if (matches && accept(at)) {
            return true;
        }
    }
    return false;
}

bool answerInStream(const Bytes& stream, const BoardIdentity& board, std::uint8_t status) {
    return found(stream,
                 {0xF0, AnyByte, AnyByte, AnyByte, wireCode(board.code), board.device, board.model,
                  status, 0xF7},
                 [](std::size_t) { return true; });
}

// The 17 bytes of a reply that reads as this identity.
bool replyInStream(const Bytes& stream, const BoardIdentity& identity) {
    const auto versionByte = [&](int shift) { return int(identity.version >> shift & 0xFF); };
    return found(stream,
                 {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, AnyByte, AnyByte, identity.device,
                  identity.model, versionByte(24), versionByte(16), versionByte(8), versionByte(0),
                  0xF7},
                 [&](std::size_t at) { return codeFromWire(stream[at + 9]) == identity.code; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const bool serialLink = data[0] & 1;
    const bool waitAnswer = data[0] & 2;
    const std::int32_t timeout = 1 + 2 * data[1];
    const BoardIdentity board{data[2], data[3], data[4], 0};
    test::FakeMidiSystem midi;
    midi.outputs = {"Board OUT"};
    midi.inputs = {"Board IN"};
    test::FakeSerialSystem serial;
    serial.ports[1];
    SimulatedClock clock;
    LinkSystems systems{midi, serial, clock, nullptr};
    BoardLink link(systems);
    require(serialLink
                ? link.Open(makeSerialSelector(1), SpeedStandard)
                : link.Open(makeMidiSelector(0, 0), SpeedStandard) && link.AllocSysExBuffers());

    Bytes sent; // every byte the board sent, in order
    const std::uint64_t start = clock.nowMicros();
    std::uint64_t at = start;
    for (const fuzz::BytePiece& piece : fuzz::bytePieces({data + 5, size - 5})) {
        at += piece.delayMicros;
        const Bytes bytes(piece.bytes.begin(), piece.bytes.end());
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        clock.at(at, [&, bytes, shortMessage = piece.flagged] {
            if (serialLink) {
                auto& incoming = serial.ports[1].incoming;
                incoming.insert(incoming.end(), bytes.begin(), bytes.end());
            } else if (shortMessage) {
                std::uint32_t packed = 0;
                for (std::size_t i = 0; i < bytes.size() && i < 3; ++i) {
                    packed |= std::uint32_t{bytes[i]} << (8 * i);
                }
                midi.deliverShort(packed);
            } else {
                midi.deliverLong(bytes);
            }
        });
    }

    if (waitAnswer) {
        link.SetTimeout(timeout);
        const AnswerCode answer = WaitAnswer(link, board);
        const std::uint64_t elapsed = clock.nowMicros() - start;
        require(elapsed <= std::uint64_t(timeout + 2) * 1000);
        switch (answer) {
        case AnswerAck:
        case AnswerNack:
        case AnswerAbort:
            // On serial every byte reaches the collector, so the whole answer must be there.
            if (serialLink) {
                require(answerInStream(sent, board,
                                       answer == AnswerAck    ? StatusAck
                                       : answer == AnswerNack ? StatusNack
                                                              : StatusAbort));
            }
            break;
        case AnswerUnknown:
            require(!serialLink);
            break;
        case AnswerTimeout:
            break;
        default:
            require(false);
        }
    } else {
        BoardIdentity identity;
        const bool taken = RequestIdentity(link, identity);
        const std::uint64_t elapsed = clock.nowMicros() - start;
        require(link.timeoutMs() == 400);
        require(elapsed <= 402 * 1000);
        if (!taken) {
            require(identity == BoardIdentity{});
        } else if (serialLink) {
            require(replyInStream(sent, identity));
        }
    }
    return 0;
}
