#include "sim/raw_midi_line.h"

#include "boardload/text_format.h"
#include "platform/denied_device.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

// A device that takes none of a message's bytes for this long is drained by nobody; the rest of
// the message is lost rather than the board stopping.
constexpr int WriteStallMillis = 1000;

// A whole decimal number, nothing before or after it.
bool parseNumber(std::string_view text, unsigned& value) {
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    return !text.empty() && failure == std::errc{} && stop == end;
}

} // namespace

bool RawMidiLine::devicePath(const std::string& name, std::string& path, std::string& error) {
    const std::string_view prefix = "hw:";
    const bool hwName = name.starts_with(prefix);
    if (!hwName && !name.empty()) {
        path = name;
        return true;
    }
    // An empty name is as malformed as "hw:".
    const std::string_view numbers = hwName ? std::string_view(name).substr(prefix.size()) : "";
    const std::size_t comma = numbers.find(',');
    unsigned card = 0;
    unsigned device = 0;
    if (!parseNumber(numbers.substr(0, comma), card) ||
        (comma != std::string_view::npos && !parseNumber(numbers.substr(comma + 1), device))) {
        error = "\"" + name +
                "\" is no raw MIDI device: give hw:CARD,DEVICE or hw:CARD with numbers (hw:0,0), "
                "or a path such as /dev/snd/midiC0D0";
        return false;
    }
    path = boardload::format("/dev/snd/midiC%uD%u", card, device);
    return true;
}

std::unique_ptr<RawMidiLine> RawMidiLine::open(SimBoard& board, const std::string& path,
                                               std::string& error) {
    // Nonblocking also at the open: a device that another program holds is refused at once.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        error = "cannot open raw MIDI device " + path + ": " + std::strerror(failure);
        if (const std::optional<boardload::DeniedDevice> denied =
                platform::deniedDevice(path, failure)) {
            error += '\n';
            error += boardload::deniedAccessText(*denied);
        }
        return nullptr;
    }
    // A plain file or a pipe would be read as the loader's bytes and then end as a hang-up.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        ::close(fd);
        error = path + " is not a raw MIDI device: it is no device file";
        return nullptr;
    }
    return std::unique_ptr<RawMidiLine>(new RawMidiLine(board, fd, path));
}

RawMidiLine::RawMidiLine(SimBoard& board, int deviceFd, std::string path)
    : connection(board, *this, boardload::LinkKind::Midi), fd(deviceFd),
      devicePathName(std::move(path)) {}

RawMidiLine::~RawMidiLine() {
    ::close(fd);
}

bool RawMidiLine::onReadable(std::string& error) {
    std::uint8_t buffer[1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            connection.receive(buffer, static_cast<std::size_t>(got));
            continue;
        }
        const int failure = got < 0 ? errno : 0;
        if (failure == EINTR) {
            continue;
        }
        if (failure == EAGAIN) {
            return true; // all read
        }
        // A removed device fails its reads (ENODEV), a hung-up line reads as ended.
        error = failure == 0 ? "the device hung up"
                             : std::string("read failed: ") + std::strerror(failure);
        return false;
    }
}

bool RawMidiLine::waitWritable() const {
    pollfd watched{fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&watched, 1, WriteStallMillis);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & POLLOUT) != 0;
}

void RawMidiLine::send(std::vector<std::uint8_t> message) {
    std::size_t done = 0;
    while (done < message.size()) {
        const ssize_t written = ::write(fd, message.data() + done, message.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EAGAIN && waitWritable()) {
            continue;
        }
        return; // the device is full for good or failing: the bytes are lost, as on a cable
    }
}

} // namespace sim
