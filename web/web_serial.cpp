#include "web/web_serial.h"

#include "web/page_text.h"

#include <string>

// The page's side (web_serial.js).
extern "C" {
int tq_serial_count();
int tq_serial_name(int index, char* buffer, int size);
int tq_serial_open(int index, void (*notify)(void*), void* wakeup);
void tq_serial_configure(int handle, int baudRate);
int tq_serial_settled(int handle);
int tq_serial_read(int handle, std::uint8_t* destination, int count);
int tq_serial_write(int handle, const std::uint8_t* bytes, int count);
int tq_serial_pending(int handle);
void tq_serial_close(int handle);
}

namespace web {

namespace {

// How long a drain waits for the port to take what was written before it gives up.
constexpr std::uint32_t WriteStallMs = 2000;
// The longest sleep between two looks at the port; a settling wakes it sooner.
constexpr std::uint32_t LookAgainMs = 50;

void notifyWakeup(void* wakeup) {
    static_cast<boardload::Wakeup*>(wakeup)->notify();
}

class WebSerialPort final : public boardload::SerialPort {
public:
    WebSerialPort(int portHandle, boardload::Clock& loaderClock)
        : handle(portHandle), clock(loaderClock) {}
    ~WebSerialPort() override {
        drain();
        tq_serial_close(handle);
    }
    WebSerialPort(const WebSerialPort&) = delete;
    WebSerialPort& operator=(const WebSerialPort&) = delete;

    bool configure(boardload::SerialSpeed speed) override {
        tq_serial_configure(handle, speed == boardload::SerialSpeed::Baud115200 ? 115200 : 38400);
        // A cancel request leaves the port refused; it closes once its opening has ended.
        sleepWhile([this] { return tq_serial_settled(handle) == 0; }, 0);
        return tq_serial_settled(handle) == 2;
    }

    bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) override {
        const int n = tq_serial_read(handle, destination, static_cast<int>(count));
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n >= 0;
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        return tq_serial_write(handle, bytes, static_cast<int>(count)) != 0;
    }

    void drain() override {
        sleepWhile([this] { return tq_serial_pending(handle) > 0; }, WriteStallMs);
    }

private:
    // Sleeps on the clock while `busy` holds, until a cancel request or `limitMs` (0: none).
    template <typename Busy> void sleepWhile(Busy busy, std::uint32_t limitMs) {
        const std::uint32_t deadline = clock.milliseconds() + limitMs;
        for (;;) {
            const std::uint64_t seen = clock.wakeup().generation();
            if (!busy() || clock.wakeup().cancelRequested() ||
                (limitMs != 0 && boardload::deadlinePassed(clock.milliseconds(), deadline))) {
                return;
            }
            clock.waitUntil(clock.milliseconds() + LookAgainMs, seen);
        }
    }

    int handle;
    boardload::Clock& clock;
};

} // namespace

WebSerialSystem::WebSerialSystem(boardload::Clock& loaderClock) : clock(loaderClock) {}

unsigned WebSerialSystem::portCount() const {
    return static_cast<unsigned>(tq_serial_count());
}

std::unique_ptr<boardload::SerialPort> WebSerialSystem::open(unsigned portNumber) {
    if (portNumber == 0) {
        return nullptr;
    }
    const int handle =
        tq_serial_open(static_cast<int>(portNumber - 1), &notifyWakeup, &clock.wakeup());
    return handle != 0 ? std::make_unique<WebSerialPort>(handle, clock) : nullptr;
}

std::string WebSerialSystem::systemName(unsigned portNumber) const {
    if (portNumber == 0) {
        return {};
    }
    return textFromPage([index = static_cast<int>(portNumber - 1)](char* buffer, int size) {
        return tq_serial_name(index, buffer, size);
    });
}

} // namespace web
