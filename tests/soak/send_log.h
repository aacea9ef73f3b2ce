#pragma once
// The loader's side of the wire as the soak sees it: every message the loader hands to the MIDI
// output or writes to the serial port, with the simulated time it left. The gaps between them are
// the loader's waits, which the soak holds against their deadlines.

#include "boardload/clock.h"
#include "boardload/link.h"
#include "boardload/protocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace soak {

enum class SentKind {
    IdentityRequest,
    EraseCommand,
    DataPacket,
    ShortDataPacket,
    BaudSwapRequest,
    ChannelMessage,
    PostIdentifyNotice,
    Other
};

struct SentMessage {
    std::uint64_t micros = 0;
    SentKind kind = SentKind::Other;
    std::vector<std::uint8_t> bytes;
};

const char* kindName(SentKind kind);

class SendLog {
public:
    explicit SendLog(boardload::SimulatedClock& simulatedClock) : clock(simulatedClock) {}
    void add(const std::uint8_t* bytes, std::size_t count);
    // The board the messages are for: its erase commands carry its fields at offsets 4..6,
    // where a short-form packet (no board fields) has an address byte with command 0.
    void setBoard(const boardload::BoardIdentity& identity, bool shortForm) {
        board = identity;
        shortPacketForm = shortForm;
    }
    const std::vector<SentMessage>& messages() const { return sent; }
    void clear() { sent.clear(); }

private:
    SentKind classify(const std::vector<std::uint8_t>& bytes) const;

    boardload::SimulatedClock& clock;
    boardload::BoardIdentity board;
    bool shortPacketForm = false;
    std::vector<SentMessage> sent;
};

// Forwards to the systems of the simulated board, noting what the loader sends.
class LoggingMidi final : public boardload::MidiSystem {
public:
    LoggingMidi(boardload::MidiSystem& system, SendLog& sendLog) : inner(system), log(sendLog) {}

    unsigned outputCount() override { return inner.outputCount(); }
    unsigned inputCount() override { return inner.inputCount(); }
    std::string outputName(unsigned index) override { return inner.outputName(index); }
    std::string inputName(unsigned index) override { return inner.inputName(index); }
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override;
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override {
        return inner.openInput(index, sink);
    }

private:
    boardload::MidiSystem& inner;
    SendLog& log;
};

class LoggingSerial final : public boardload::SerialSystem {
public:
    LoggingSerial(boardload::SerialSystem& system, SendLog& sendLog)
        : inner(system), log(sendLog) {}
    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override;

private:
    boardload::SerialSystem& inner;
    SendLog& log;
};

} // namespace soak
