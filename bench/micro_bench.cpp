// The loader's per-packet work in isolation: building a data packet, judging the board's answer,
// and the input ring between the MIDI input thread and the window's thread.

#include "boardload/link.h"
#include "boardload/protocol.h"

#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using namespace boardload;

const BoardIdentity board{.code = 0x87, .device = 0x05, .model = 0x07, .version = 0x312E3035};

void BuildingADataPacket(benchmark::State& state) {
    const auto words = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> fileBytes(2 * words);
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        fileBytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    std::array<std::uint8_t, SysExBufferSize> message{};
    std::uint32_t address = 0x80000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildDataPacket(board, address, fileBytes, 0, false, message));
        benchmark::ClobberMemory();
        address += static_cast<std::uint32_t>(words);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileBytes.size()));
}
BENCHMARK(BuildingADataPacket)->Arg(128)->Arg(256);

// The nine bytes of an acceptance, fed as WaitAnswer feeds them.
void JudgingABoardAnswer(benchmark::State& state) {
    const std::array<std::uint8_t, BoardAnswerBytes> acceptance = {
        0xF0, 0x00, 0x20, 0x00, wireCode(board.code), board.device, board.model, StatusAck, 0xF7};
    for (auto _ : state) {
        AnswerCollector collector(LinkKind::Midi, board);
        for (std::uint8_t byte : acceptance) {
            if (collector.feed(byte)) {
                break;
            }
        }
        benchmark::DoNotOptimize(collector.result());
    }
}
BENCHMARK(JudgingABoardAnswer);

// A producer thread pushes answers into the ring as the MIDI input callback does; the
// benchmark's thread takes them out as the waits do. Counts bytes through the ring.
void InputRingUnderAProducer(benchmark::State& state) {
    InputRing ring;
    std::atomic<bool> running{true};
    std::thread producer([&] {
        std::uint8_t next = 0;
        while (running.load(std::memory_order_relaxed)) {
            if (ring.push(next)) {
                ++next;
            }
        }
    });
    std::uint8_t expected = 0;
    std::int64_t taken = 0;
    for (auto _ : state) {
        std::uint8_t byte = 0;
        while (!ring.pop(byte)) {
        }
        if (byte != expected) {
            state.SkipWithError("the ring lost or reordered a byte");
            break;
        }
        ++expected;
        ++taken;
    }
    running.store(false);
    producer.join();
    state.SetBytesProcessed(taken);
}
BENCHMARK(InputRingUnderAProducer)->UseRealTime();

// One answer's way through the ring: the window's thread asks (as a sent packet does), the
// producer thread pushes the nine bytes of an acceptance, the window's thread waits until all
// nine are there and takes them. A round trip between the two threads.
void AnswerThroughTheRing(benchmark::State& state) {
    InputRing ring;
    std::atomic<int> asked{0};
    std::atomic<bool> running{true};
    std::thread producer([&] {
        int served = 0;
        while (running.load(std::memory_order_relaxed)) {
            if (asked.load(std::memory_order_acquire) == served) {
                continue;
            }
            ++served;
            const std::array<std::uint8_t, BoardAnswerBytes> acceptance = {
                0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, StatusAck, 0xF7};
            ring.onLongMessage(acceptance.data(), acceptance.size());
        }
    });
    int sent = 0;
    for (auto _ : state) {
        asked.store(++sent, std::memory_order_release);
        while (ring.available() < BoardAnswerBytes) {
        }
        std::uint8_t byte = 0;
        while (ring.pop(byte)) {
        }
        benchmark::DoNotOptimize(byte);
    }
    running.store(false);
    producer.join();
}
BENCHMARK(AnswerThroughTheRing)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
