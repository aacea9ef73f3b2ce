#pragma once
// A stand-in for a raw MIDI device on a machine without one: a pseudo-terminal in raw mode, a
// character device that passes every byte as it is. The board opens path() as its device; the
// test plays the loader on the other side, and hangs up as a removed device would.

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace simtest {

class RawDeviceStandIn {
public:
    using Bytes = std::vector<std::uint8_t>;

    RawDeviceStandIn() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            return;
        }
        // The board's process must not inherit the loader's side, or it could never hang up.
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        termios settings{};
        ::tcgetattr(slave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
        devicePath = name;
    }
    ~RawDeviceStandIn() {
        hangUp();
        if (slave >= 0) {
            ::close(slave);
        }
    }
    RawDeviceStandIn(const RawDeviceStandIn&) = delete;
    RawDeviceStandIn& operator=(const RawDeviceStandIn&) = delete;

    // Empty when no pseudo-terminal could be had.
    const std::string& path() const { return devicePath; }

    // To the board, as the loader's bytes.
    bool write(const Bytes& bytes) {
        return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // The board's bytes up to and with the next F7, waiting at most 2 s; what came when no F7
    // did.
    Bytes readThroughSysExEnd() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        Bytes got;
        while (got.empty() || got.back() != 0xF7) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{master, POLLIN, 0};
            std::uint8_t byte = 0;
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0 ||
                ::read(master, &byte, 1) != 1) {
                break;
            }
            got.push_back(byte);
        }
        return got;
    }

    // As when the device is removed.
    void hangUp() {
        if (master >= 0) {
            ::close(master);
            master = -1;
        }
    }

private:
    int master = -1;
    // Held open so that the raw mode stays while the board opens and closes the device.
    int slave = -1;
    std::string devicePath;
};

// The message cut into pieces of the given size, each with a timing clock (F8) in its middle
// and an active sensing byte (FE) at its end, as a cable carries them next to a clocked sequence.
inline std::vector<RawDeviceStandIn::Bytes>
piecesWithRealTime(const RawDeviceStandIn::Bytes& message, std::size_t size) {
    std::vector<RawDeviceStandIn::Bytes> pieces;
    for (std::size_t at = 0; at < message.size(); at += size) {
        const auto begin = message.begin() + static_cast<std::ptrdiff_t>(at);
        const auto end =
            message.begin() + static_cast<std::ptrdiff_t>(std::min(at + size, message.size()));
        RawDeviceStandIn::Bytes piece(begin, end);
        piece.insert(piece.begin() + static_cast<std::ptrdiff_t>(piece.size() / 2), 0xF8);
        piece.push_back(0xFE);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace simtest
