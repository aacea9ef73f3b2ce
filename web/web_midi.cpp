#include "web/web_midi.h"

#include "web/page_text.h"

#include <algorithm>
#include <array>
#include <string>

// The page's side (web_midi.js).
extern "C" {
int tq_midi_list(int direction);
int tq_midi_name(int direction, int index, char* buffer, int size);
int tq_midi_open(int direction, int index, void (*notify)(void*), void* wakeup);
int tq_midi_opening(int handle);
void tq_midi_close(int handle);
int tq_midi_send(int handle, const std::uint8_t* bytes, int count);
void tq_midi_listen(int handle, void (*deliver)(void*, const std::uint8_t*, int), void* sink);
}

namespace web {

namespace {

enum Direction { Output = 0, Input = 1 };

// How long an input may take to open before the link goes on without it; under emulation it
// took some 400 ms.
constexpr std::uint32_t OpeningLimitMs = 5000;
// The longest sleep between two looks at the port; its opening wakes the clock sooner.
constexpr std::uint32_t LookAgainMs = 50;

void notifyWakeup(void* wakeup) {
    static_cast<boardload::Wakeup*>(wakeup)->notify();
}

// Sleeps on the clock while the browser opens the input, until a cancel request or the limit.
void waitUntilOpened(int handle, boardload::Clock& clock) {
    const std::uint32_t deadline = clock.milliseconds() + OpeningLimitMs;
    for (;;) {
        const std::uint64_t seen = clock.wakeup().generation();
        if (tq_midi_opening(handle) == 0 || clock.wakeup().cancelRequested() ||
            boardload::deadlinePassed(clock.milliseconds(), deadline)) {
            return;
        }
        clock.waitUntil(clock.milliseconds() + LookAgainMs, seen);
    }
}

std::string portName(Direction direction, unsigned index) {
    return textFromPage([direction, index](char* buffer, int size) {
        return tq_midi_name(direction, static_cast<int>(index), buffer, size);
    });
}

class WebOutputPort final : public boardload::MidiOutputPort {
public:
    explicit WebOutputPort(int portHandle) : handle(portHandle) {}
    // The browser sends what it took; the port stays open for it.
    ~WebOutputPort() override { tq_midi_close(handle); }
    WebOutputPort(const WebOutputPort&) = delete;
    WebOutputPort& operator=(const WebOutputPort&) = delete;

    bool sendLong(const std::uint8_t* bytes, std::size_t count) override {
        return count > 0 && tq_midi_send(handle, bytes, static_cast<int>(count)) != 0;
    }
    bool sendShort(std::uint32_t packed) override {
        std::array<std::uint8_t, 3> bytes{};
        const std::size_t count = boardload::unpackShortMessage(packed, bytes);
        return count != 0 && sendLong(bytes.data(), count);
    }

private:
    int handle;
};

class WebInputPort final : public boardload::MidiInputPort {
public:
    WebInputPort(int portHandle, boardload::MidiInputSink& sink) : handle(portHandle) {
        tq_midi_listen(handle, &deliver, &sink);
    }
    // The browser's events find no listener afterwards.
    ~WebInputPort() override { tq_midi_close(handle); }
    WebInputPort(const WebInputPort&) = delete;
    WebInputPort& operator=(const WebInputPort&) = delete;

private:
    static void deliver(void* sink, const std::uint8_t* bytes, int count) {
        deliverEvent(*static_cast<boardload::MidiInputSink*>(sink), bytes,
                     static_cast<std::size_t>(count));
    }

    int handle;
};

// Where the message that begins at `start` ends (one past its last byte). A system exclusive
// message, or the rest of one that an earlier event began, runs over its data bytes to its F7.
std::size_t messageEnd(const std::uint8_t* bytes, std::size_t count, std::size_t start) {
    if (bytes[start] != 0xF0 && bytes[start] >= 0x80) {
        const std::size_t length = boardload::shortMessageLength(bytes[start]);
        return std::min(count, start + std::max<std::size_t>(length, 1));
    }
    std::size_t end = start + 1;
    while (end < count && bytes[end] < 0x80) {
        ++end;
    }
    return end < count && bytes[end] == 0xF7 ? end + 1 : end;
}

} // namespace

void deliverEvent(boardload::MidiInputSink& sink, const std::uint8_t* bytes, std::size_t count) {
    std::size_t start = 0;
    while (start < count) {
        const std::size_t end = messageEnd(bytes, count, start);
        boardload::deliverMessage(sink, bytes + start, end - start);
        start = end;
    }
}

WebMidiSystem::WebMidiSystem(boardload::Clock& loaderClock) : clock(loaderClock) {}

unsigned WebMidiSystem::outputCount() {
    return static_cast<unsigned>(tq_midi_list(Output));
}

unsigned WebMidiSystem::inputCount() {
    return static_cast<unsigned>(tq_midi_list(Input));
}

std::string WebMidiSystem::outputName(unsigned index) {
    return portName(Output, index);
}

std::string WebMidiSystem::inputName(unsigned index) {
    return portName(Input, index);
}

std::unique_ptr<boardload::MidiOutputPort> WebMidiSystem::openOutput(unsigned index) {
    const int handle =
        tq_midi_open(Output, static_cast<int>(index), &notifyWakeup, &clock.wakeup());
    return handle != 0 ? std::make_unique<WebOutputPort>(handle) : nullptr;
}

std::unique_ptr<boardload::MidiInputPort> WebMidiSystem::openInput(unsigned index,
                                                                   boardload::MidiInputSink& sink) {
    const int handle = tq_midi_open(Input, static_cast<int>(index), &notifyWakeup, &clock.wakeup());
    if (handle == 0) {
        return nullptr;
    }
    auto port = std::make_unique<WebInputPort>(handle, sink);
    waitUntilOpened(handle, clock);
    return port;
}

} // namespace web
