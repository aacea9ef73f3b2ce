// tonquill_link_floor: the least any sender can take to write FILE into a board, and what a
// fixed-delay sender takes, for comparison with the loader's Update.
//
//     tonquill_link_floor FILE [--address 0x80000] [--delay-ms N | --reaction-us N]
//                         [--device NAME]
//
// Over the machine's MIDI system to the devices whose names hold NAME (default "Tonquill Sim
// USB", a running `tonquill sim`). The board is identified, then every message is built before the
// clock starts: the erase command and the data packets of FILE, as the loader builds them. Without
// --delay-ms each message is sent the moment the answer to the previous one has arrived (the link's
// own round-trip floor); with it, every message is followed by a pause of that length and answers
// are only counted, as users do when they send a SysEx file by hand. Prints one line of key=value
// pairs.

#include "bench/sample_summary.h"
#include "boardload/link.h"
#include "boardload/protocol.h"
#include "platform/midi_rtmidi.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace boardload;
using Message = std::vector<std::uint8_t>;
using SteadyTime = std::chrono::steady_clock;

// Counts the board's answers on the MIDI input thread; the sender spins on the count.
class AnswerCounter final : public MidiInputSink {
public:
    void onShortMessage(std::uint32_t) override {}
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        if (count == BoardAnswerBytes && bytes[0] == 0xF0 && bytes[count - 1] == 0xF7) {
            if (bytes[7] == StatusAck) {
                acks.fetch_add(1, std::memory_order_relaxed);
            }
            answers.fetch_add(1, std::memory_order_release);
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (identity.feed(bytes[i])) {
                identified.store(true, std::memory_order_release);
            }
        }
    }

    std::atomic<unsigned> answers{0};
    std::atomic<unsigned> acks{0};
    std::atomic<bool> identified{false};
    IdentityCollector identity{LinkKind::Midi};
};

std::optional<unsigned> indexNamed(const std::string& device, unsigned count,
                                   const std::function<std::string(unsigned)>& name) {
    for (unsigned i = 0; i < count; ++i) {
        if (name(i).find(device) != std::string::npos) {
            return i;
        }
    }
    return std::nullopt;
}

// The erase command and the data packets of the file, as the Update sends them.
std::vector<Message> uploadMessages(const BoardIdentity& board, std::uint32_t address,
                                    std::vector<std::uint8_t> file) {
    const auto words = static_cast<std::uint32_t>((file.size() + 1) / 2);
    file.resize(2 * std::size_t{words}, 0xFF); // an odd file's last word gets 0xFF on top
    std::uint32_t packetWords = DefaultDataPacketSize;
    if ((board.code & 0x80) != 0) {
        packetWords = 1u << (board.code & 0x1F);
    }
    std::vector<Message> messages;
    std::array<std::uint8_t, EraseCommandMaxBytes> erase{};
    messages.emplace_back(erase.begin(),
                          erase.begin() + static_cast<std::ptrdiff_t>(
                                              BuildEraseCommand(board, address, words, erase)));
    for (std::uint32_t sent = 0; sent < words; sent += packetWords) {
        const std::uint32_t count = std::min(packetWords, words - sent);
        std::vector<std::uint8_t> bytes(file.begin() + 2 * std::ptrdiff_t{sent},
                                        file.begin() + 2 * std::ptrdiff_t{sent + count});
        if ((board.code & 0x80) != 0) {
            bytes.resize(2 * std::size_t{packetWords}, 0xFF); // such a board takes whole packets
        }
        Message packet(SysExBufferSize);
        packet.resize(BuildDataPacket(board, address + sent, bytes, 0, false, packet));
        messages.push_back(std::move(packet));
    }
    return messages;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = SteadyTime::now() + limit;
    while (!done()) {
        if (SteadyTime::now() > deadline) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string path;
    std::string addressText = "0x80000";
    unsigned delayMs = 0;
    unsigned reactionUs = 0;
    std::string device = "Tonquill Sim USB";
    CLI::App app("The link's floor for writing FILE into the simulated board over MIDI, or a "
                 "fixed-delay sender's time");
    app.add_option("FILE", path, "The file to write")->required()->check(CLI::ExistingFile);
    app.add_option("--address", addressText, "Destination word address, hexadecimal");
    auto* delay = app.add_option("--delay-ms", delayMs,
                                 "Pause after each message instead of waiting for the board's "
                                 "answer");
    app.add_option("--reaction-us", reactionUs,
                   "Wait this long after each answer before sending the next message, as a "
                   "slower sender would (what a reaction time costs on this link)")
        ->excludes(delay);
    app.add_option("--device", device, "A part of the board's MIDI device names");
    CLI11_PARSE(app, argc, argv);

    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    char* addressEnd = nullptr;
    const unsigned long address = std::strtoul(addressText.c_str(), &addressEnd, 16);
    if (addressEnd == addressText.c_str() || *addressEnd != '\0' || address > 0xFFFFFFFFul) {
        std::fprintf(stderr, "tonquill_link_floor: --address: not a hexadecimal word address\n");
        return 2;
    }

    platform::RtMidiSystem midi("Tonquill Floor");
    const auto output =
        indexNamed(device, midi.outputCount(), [&](unsigned i) { return midi.outputName(i); });
    const auto input =
        indexNamed(device, midi.inputCount(), [&](unsigned i) { return midi.inputName(i); });
    if (!output || !input) {
        std::fprintf(stderr, "tonquill_link_floor: no MIDI device named \"%s\"\n", device.c_str());
        return 2;
    }
    AnswerCounter counter;
    auto out = midi.openOutput(*output);
    auto listening = midi.openInput(*input, counter);
    if (!out || !listening) {
        std::fprintf(stderr, "tonquill_link_floor: cannot open the board's device\n");
        return 2;
    }

    const auto start = SteadyTime::now();
    out->sendLong(IdentityRequest.data(), IdentityRequest.size());
    if (!waitFor([&] { return counter.identified.load(std::memory_order_acquire); },
                 std::chrono::milliseconds(400))) {
        std::fprintf(stderr, "tonquill_link_floor: the board does not answer\n");
        return 1;
    }
    const auto identified = SteadyTime::now();
    const std::vector<Message> messages = uploadMessages(
        counter.identity.identity(), static_cast<std::uint32_t>(address), std::move(file));
    const auto built = SteadyTime::now();

    bool complete = true;
    std::vector<double> trips; // of the data packets and the erase command
    trips.reserve(messages.size());
    std::optional<SteadyTime::time_point> firstPacket;
    for (const Message& message : messages) {
        if (!firstPacket && &message != &messages.front()) {
            firstPacket = SteadyTime::now();
        }
        if (reactionUs != 0) {
            const auto until = SteadyTime::now() + std::chrono::microseconds(reactionUs);
            waitFor([&] { return SteadyTime::now() >= until; }, std::chrono::seconds(1));
        }
        const unsigned before = counter.answers.load(std::memory_order_acquire);
        const auto sent = SteadyTime::now();
        out->sendLong(message.data(), message.size());
        if (delayMs != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            continue;
        }
        if (!waitFor([&] { return counter.answers.load(std::memory_order_acquire) != before; },
                     std::chrono::seconds(20))) {
            complete = false;
            break;
        }
        trips.push_back(
            std::chrono::duration<double, std::micro>(SteadyTime::now() - sent).count());
    }
    const auto end = SteadyTime::now();
    // Building the messages is left out: the identification and the exchanges are the floor.
    const std::chrono::duration<double> total = (identified - start) + (end - built);
    const std::chrono::duration<double> dataPhase = end - firstPacket.value_or(end);
    const std::string sender = delayMs != 0      ? "delay-" + std::to_string(delayMs) + "ms"
                               : reactionUs != 0 ? "reaction-" + std::to_string(reactionUs) + "us"
                                                 : "floor";
    if (!trips.empty()) {
        trips.erase(trips.begin()); // the erase command's answer waits for the erasure
    }
    const bench::SampleSummary trip = bench::summarize(trips);
    std::printf("sender=%s messages=%zu acks=%u complete=%d round_trip_median_us=%.0f "
                "round_trip_p99_us=%.0f total_s=%.3f data_phase_s=%.3f\n",
                sender.c_str(), messages.size(), counter.acks.load(), complete ? 1 : 0, trip.median,
                trip.p99, total.count(), dataPhase.count());
    return complete ? 0 : 1;
}
