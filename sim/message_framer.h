#pragma once
// Cuts the byte stream that reaches the board into MIDI messages, the way a board's receiver
// does: system exclusive from F0 to F7, channel messages with running status, real-time bytes
// dropped wherever they fall. What cannot be a message is reported, never acted upon.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

class MessageFramer {
public:
    using MessageHandler = std::function<void(const std::vector<std::uint8_t>& message)>;
    using GarbageHandler = std::function<void(const std::string& what)>;

    // Longer system exclusive messages are dropped whole; the longest the loader sends is 782.
    static constexpr std::size_t MaxSysExBytes = 1024;

    MessageFramer(MessageHandler onMessage, GarbageHandler onGarbage);

    void feed(const std::uint8_t* bytes, std::size_t count);
    // Forgets a message in progress (the line was reset, or its speed changed).
    void reset();

private:
    void feedByte(std::uint8_t byte);
    void startMessage(std::uint8_t status);
    void reportStrayData();

    MessageHandler messageHandler;
    GarbageHandler garbageHandler;
    std::vector<std::uint8_t> current;
    std::uint8_t runningStatus = 0;
    std::size_t dataExpected = 0;
    bool inSysEx = false;
    bool oversized = false;
    std::size_t strayData = 0;
};

} // namespace sim
