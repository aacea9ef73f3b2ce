#include "platform/serial_posix.h"

#include "platform/denied_device.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

using boardload::SerialSpeed;

namespace {

// How long a write may wait for the line to take more bytes before it gives up.
constexpr int WriteStallMs = 2000;

// Pseudo-terminals know no modem lines: ENOTTY or EINVAL there is no failure.
void holdModemLinesOff(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
}

class PosixSerialPort final : public boardload::SerialPort {
public:
    explicit PosixSerialPort(int descriptor) : fd(descriptor) {}
    ~PosixSerialPort() override {
        drain();
        // Another holder of the device (a test's pseudo-terminal) keeps it from being
        // released, so exclusivity would outlive us.
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
    }
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    bool configure(SerialSpeed speed) override {
        termios settings{};
        if (::tcgetattr(fd, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
        // Reads return at once: the link sleeps its poll in the loader's clock.
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        const speed_t baud = speed == SerialSpeed::Baud115200 ? B115200 : B38400;
        if (::cfsetispeed(&settings, baud) != 0 || ::cfsetospeed(&settings, baud) != 0 ||
            ::tcsetattr(fd, TCSANOW, &settings) != 0)
            return false;
        // Leaving speed 0 raises DTR and RTS again.
        holdModemLinesOff(fd);
        return true;
    }

    bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) override {
        got = 0;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 0);
        if (polled < 0)
            return errno == EINTR;
        if (polled == 0)
            return true;
        if (!(ready.revents & POLLIN))
            return false; // hung up or in error, with nothing to read
        const ssize_t n = ::read(fd, destination, count);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        got = static_cast<std::size_t>(n);
        // A device that went away reads as an end of file once its last bytes are taken.
        if (n == 0 && (ready.revents & (POLLHUP | POLLERR)))
            return false;
        return true;
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd, bytes + done, count - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return false;
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, WriteStallMs) <= 0 || !(ready.revents & POLLOUT))
                return false;
        }
        return true;
    }

    void drain() override { ::tcdrain(fd); }

private:
    int fd;
};

// Exclusivity lets root through, so a device that another program took for itself would open
// for us: its modem lines dropped, its exclusivity gone when we close.
bool heldExclusively(int fd) {
    int exclusive = 0;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// A ttyS device is a real UART when the kernel knows its port type. Read from sysfs: opening
// the device to ask would raise DTR on every UART of the machine.
bool isRealUart(const std::filesystem::path& ttyClass, const std::string& name) {
    std::ifstream type(ttyClass / name / "type");
    int portType = 0;
    return type >> portType && portType != PORT_UNKNOWN;
}

// The devices named prefix<number>, in number order.
std::vector<std::string> devicesNamed(const std::filesystem::path& folder,
                                      const std::string& prefix) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 6 ||
            name.rfind(prefix, 0) != 0 ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.emplace_back(std::stoul(name.substr(prefix.size())), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& [number, name] : found)
        names.push_back(name);
    return names;
}

} // namespace

std::vector<std::string> discoverSerialDevices(const std::filesystem::path& devices,
                                               const std::filesystem::path& ttyClass) {
    std::vector<std::string> paths;
    for (const char* prefix : {"ttyUSB", "ttyACM"})
        for (const std::string& name : devicesNamed(devices, prefix))
            paths.push_back((devices / name).string());
    for (const std::string& name : devicesNamed(devices, "ttyS"))
        if (isRealUart(ttyClass, name))
            paths.push_back((devices / name).string());
    return paths;
}

void PosixSerialSystem::registerPort(unsigned portNumber, std::string path) {
    registered[portNumber] = std::move(path);
}

void PosixSerialSystem::unregisterPort(unsigned portNumber) {
    registered.erase(portNumber);
}

std::map<unsigned, std::string> PosixSerialSystem::ports() const {
    std::map<unsigned, std::string> all;
    const std::vector<std::string> devices = discoverSerialDevices();
    for (std::size_t i = 0; i < devices.size(); ++i)
        all[static_cast<unsigned>(i + 1)] = devices[i];
    for (const auto& [number, path] : registered)
        all[number] = path;
    return all;
}

std::string PosixSerialSystem::devicePath(unsigned portNumber) const {
    if (const auto found = registered.find(portNumber); found != registered.end())
        return found->second;
    const std::vector<std::string> devices = discoverSerialDevices();
    return portNumber >= 1 && portNumber <= devices.size() ? devices[portNumber - 1]
                                                           : std::string();
}

std::optional<boardload::DeniedDevice> PosixSerialSystem::deniedAccess(unsigned portNumber) const {
    const auto found = denied.find(portNumber);
    return found != denied.end() ? std::optional(found->second) : std::nullopt;
}

std::unique_ptr<boardload::SerialPort> PosixSerialSystem::open(unsigned portNumber) {
    denied.erase(portNumber);
    const std::string path = devicePath(portNumber);
    if (path.empty())
        return nullptr;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (std::optional<boardload::DeniedDevice> refusal = deniedDevice(path, errno))
            denied[portNumber] = *refusal;
        return nullptr;
    }
    // Not shared: a second open of the device fails while we hold it. The lock stops openers
    // that take it (another loader, terminal programs), root among them, whom exclusivity lets
    // through. A device another program holds exclusively is busy for us, root or not.
    if (!::isatty(fd) || heldExclusively(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    holdModemLinesOff(fd);
    return std::make_unique<PosixSerialPort>(fd);
}

} // namespace platform
