#pragma once
// What one soak upload must come to, worked out from the scenario alone by the rules the loader
// follows: which memory and packet size the transfer uses, how long each wait may last, every
// sending of a packet with the board's answer to it, the result line, and the words the board
// holds afterwards.

#include "tests/soak/scenario.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace soak {

// Stands for an elapsed time in an expected result ("in less than 1 second", "in 3 s").
constexpr char ElapsedMark = '\x01';

enum class Ending { EmptyFile, NoIdentity, EraseFailed, PacketFailed, Written };

// A sending of a data packet as the board records it.
struct PacketSending {
    unsigned packet = 0;
    unsigned sending = 0;
    std::uint32_t address = 0;
    std::uint32_t words = 0;
    std::optional<std::uint8_t> status; // none: short form, or the board kept silent
    bool accepted = false;
    bool operator==(const PacketSending&) const = default;
};

struct Expectation {
    // The memory type the window validates the destination with, and the one the transfer uses
    // once the board has been identified again.
    std::uint16_t comboMemoryType = 1;
    std::uint16_t memoryType = 1;
    bool flashQuestion = false;
    bool identified = false;
    std::uint32_t packetSize = 0;
    bool fullPackets = false;
    bool shortForm = false;

    std::uint32_t words = 0;
    std::uint32_t base = 0;
    bool erases = false;
    std::uint32_t sectors = 0;
    // Longest wait for one erase answer: one second a sector, the last wait longer.
    std::uint32_t eraseWaitMs = 0;
    std::uint32_t packetWaitMs = 0;
    unsigned eraseSendings = 0;
    std::vector<PacketSending> packets;

    Ending ending = Ending::Written;
    std::string result; // with ElapsedMark for each elapsed time
    // The file as words, the last high byte of an odd file 0xFF, padded with 0xFFFF to whole
    // packets for a board that takes only whole packets.
    std::vector<std::uint16_t> paddedWords;
};

// The memory type the window's combo shows when Update is pressed.
std::uint16_t comboMemoryType(const Scenario& scenario);
std::uint32_t expectedPacketSize(const Scenario& scenario);

Expectation expect(const Scenario& scenario);

// The result line after the user confirmed Escape, with this many words accepted by then.
std::string abortedResult(const Scenario& scenario, const Expectation& expected,
                          bool downloadStarted, std::uint32_t wordsWritten);

// The actual text against an expected one whose ElapsedMarks match any elapsed time.
bool matchesResult(const std::string& actual, const std::string& expected);
// The expected text with its marks shown as "<elapsed>".
std::string readable(const std::string& expected);

} // namespace soak
