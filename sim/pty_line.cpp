/*
 * Ties the simulated board to a pseudo-terminal: bytes read from the master side go to the board
 * connection together with the speed found on the slave side, and the board's messages are written
 * back to the master. The master is nonblocking, which shapes both directions: reading goes on
 * until nothing is left, and writing gives up rather than wait. The object owns both descriptors
 * and keeps them open until it is destroyed.
 */
#include "sim/pty_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

std::unique_ptr<PtyLine> PtyLine::open(SimBoard& board, std::string& error) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return nullptr;
    }
    // Raw bytes at 38400 baud until the loader says otherwise; no echo of the board's answers.
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B38400);
    ::cfsetospeed(&settings, B38400);
    ::tcsetattr(slave, TCSANOW, &settings);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<PtyLine>(new PtyLine(board, master, slave, name));
}

PtyLine::PtyLine(SimBoard& simBoard, int masterFd, int slaveFd, std::string slavePath)
    : board(simBoard), connection(simBoard, *this, boardload::LinkKind::Serial), master(masterFd),
      slave(slaveFd), path(std::move(slavePath)) {}

PtyLine::~PtyLine() {
    ::close(master);
    ::close(slave);
}

// The terminal settings belong to the line, not to a descriptor, so what the loader sets through
// its own descriptor shows up through this one. Any speed other than 115200 counts as 38400, as
// does a failed query.
boardload::SerialSpeed PtyLine::loaderSpeed() const {
    termios settings{};
    if (::tcgetattr(slave, &settings) != 0) {
        return boardload::SerialSpeed::Baud38400;
    }
    return ::cfgetospeed(&settings) == B115200 ? boardload::SerialSpeed::Baud115200
                                               : boardload::SerialSpeed::Baud38400;
}

void PtyLine::onReadable() {
    std::uint8_t buffer[1024];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        // Asked anew for every chunk, because the loader may change the speed between two reads.
        const boardload::SerialSpeed speed = loaderSpeed();
        // A loader talking at 38400 again has closed the port it opened at 115200.
        if (speed == boardload::SerialSpeed::Baud38400 &&
            board.serialSpeed() == boardload::SerialSpeed::Baud115200) {
            connection.loaderClosed();
        }
        connection.receive(buffer, static_cast<std::size_t>(got), speed);
    }
}

void PtyLine::send(std::vector<std::uint8_t> message) {
    std::size_t done = 0;
    while (done < message.size()) {
        // A write may take only part of the message; the loop then offers the rest, starting at
        // done.
        const ssize_t written = ::write(master, message.data() + done, message.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // nobody reads the line: the bytes are lost, as on a cable
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace sim
