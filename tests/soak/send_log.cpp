/*
 * Puts a recording layer between the loader and its MIDI and serial systems. Opening a port
 * through LoggingMidi or LoggingSerial wraps the real one, and the wrapper hands outgoing bytes to
 * the SendLog before it forwards them. The log stamps them with the simulated time and sorts them
 * by content against the board given to setBoard, so the board has to be set before the traffic
 * starts. The wrappers hold the log by reference, so it must outlive them.
 */
#include "tests/soak/send_log.h"

#include <algorithm>

namespace soak {

namespace {

using boardload::SerialPort;
using boardload::SerialSpeed;

class LoggingOutputPort final : public boardload::MidiOutputPort {
public:
    LoggingOutputPort(std::unique_ptr<boardload::MidiOutputPort> port, SendLog& sendLog)
        : inner(std::move(port)), log(sendLog) {}

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        // Logging comes before the send, so the stamp is the moment of hand-over, and a message
        // whose send fails is in the log too.
        log.add(bytes, count);
        return inner->sendLong(bytes, count);
    }
    bool sendShort(std::uint32_t packed) override {
        std::vector<std::uint8_t> bytes;
        std::size_t length = boardload::shortMessageLength(static_cast<std::uint8_t>(packed));
        for (std::size_t i = 0; i < length; ++i) {
            // The first byte on the wire sits in the lowest bits: with a length of 2, 0x05C1
            // becomes C1 05.
            bytes.push_back(static_cast<std::uint8_t>(packed >> (8 * i)));
        }
        log.add(bytes.data(), bytes.size());
        return inner->sendShort(packed);
    }

private:
    std::unique_ptr<boardload::MidiOutputPort> inner;
    SendLog& log;
};

class LoggingSerialPort final : public SerialPort {
public:
    LoggingSerialPort(std::unique_ptr<SerialPort> port, SendLog& sendLog)
        : inner(std::move(port)), log(sendLog) {}

    bool configure(SerialSpeed speed) override { return inner->configure(speed); }
    bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) override {
        return inner->read(destination, count, got);
    }
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        log.add(bytes, count);
        return inner->write(bytes, count);
    }
    void drain() override { inner->drain(); }

private:
    std::unique_ptr<SerialPort> inner;
    SendLog& log;
};

bool startsWith(const std::vector<std::uint8_t>& bytes, std::span<const std::uint8_t> head) {
    // The size test comes first because std::equal would otherwise read past the end of a shorter
    // message.
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

} // namespace

const char* kindName(SentKind kind) {
    switch (kind) {
    case SentKind::IdentityRequest:
        return "identity request";
    case SentKind::EraseCommand:
        return "erase command";
    case SentKind::DataPacket:
        return "data packet";
    case SentKind::ShortDataPacket:
        return "short data packet";
    case SentKind::BaudSwapRequest:
        return "baud swap request";
    case SentKind::ChannelMessage:
        return "channel message";
    case SentKind::PostIdentifyNotice:
        return "post-identify notice";
    case SentKind::Other:
        break;
    }
    return "other message";
}

void SendLog::add(const std::uint8_t* bytes, std::size_t count) {
    SentMessage message{clock.nowMicros(), SentKind::Other, {bytes, bytes + count}};
    // The kind starts as Other and is worked out from the copied bytes, so the record does not
    // depend on the caller's buffer.
    message.kind = classify(message.bytes);
    sent.push_back(std::move(message));
}

SentKind SendLog::classify(const std::vector<std::uint8_t>& bytes) const {
    if (bytes == std::vector<std::uint8_t>(boardload::IdentityRequest.begin(),
                                           boardload::IdentityRequest.end())) {
        return SentKind::IdentityRequest;
    }
    if (bytes == std::vector<std::uint8_t>(boardload::BaudSwapRequest.begin(),
                                           boardload::BaudSwapRequest.end())) {
        return SentKind::BaudSwapRequest;
    }
    // 0x80 to 0xEF are the MIDI channel status bytes; 0xF0 begins a SysEx message.
    if (!bytes.empty() && bytes[0] >= 0x80 && bytes[0] < 0xF0) {
        return SentKind::ChannelMessage;
    }
    if (!startsWith(bytes, boardload::SysExHeader)) {
        return SentKind::Other;
    }
    // This has to precede the short form test, which would take the notice for a data packet.
    if (bytes.size() == boardload::PostIdentifyNoticeBytes && bytes[4] == 0x43) {
        return SentKind::PostIdentifyNotice;
    }
    // The length test guards the reads up to offset 7. The low three bits there are the command,
    // so 0x0C counts as 4 and 0x10 as 0.
    bool erase = (bytes.size() == 18 || bytes.size() == 19) &&
                 bytes[4] == boardload::wireCode(board.code) && bytes[5] == board.device &&
                 bytes[6] == board.model && (bytes[7] & 0x07) == 4;
    if (erase) {
        return SentKind::EraseCommand;
    }
    // In short form, whatever still has the SysEx header counts as data, with no look at length or
    // command; the erase test must therefore come first.
    if (shortPacketForm) {
        return SentKind::ShortDataPacket;
    }
    return bytes.size() >= 17 && (bytes[7] & 0x07) == 0 ? SentKind::DataPacket : SentKind::Other;
}

std::unique_ptr<boardload::MidiOutputPort> LoggingMidi::openOutput(unsigned index) {
    std::unique_ptr<boardload::MidiOutputPort> port = inner.openOutput(index);
    // A port that failed to open stays null, so the loader sees the failure as it would without
    // the log.
    return port ? std::make_unique<LoggingOutputPort>(std::move(port), log) : nullptr;
}

std::unique_ptr<SerialPort> LoggingSerial::open(unsigned portNumber) {
    std::unique_ptr<SerialPort> port = inner.open(portNumber);
    return port ? std::make_unique<LoggingSerialPort>(std::move(port), log) : nullptr;
}

} // namespace soak
