// The serial adapter's code on a real kernel tty driver (ftdi_sio, in the test VM): how it
// numbers the devices, what the driver keeps of its settings and modem lines, a device another
// program holds, and BoardLink to the host's board at both speeds and on lines where nothing
// answers.

#include "tests/kernel_serial/board_line.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace boardload {
namespace {

using kernel_serial::BoardDevice;
using kernel_serial::BoardPort;
using kernel_serial::SilentDevice;
using kernel_serial::SilentPort;
using kernel_serial::TheBoard;
using Clock = std::chrono::steady_clock;

void sleepFor(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The VM has one real UART, the console's ttyS0; sysfs gives its ttyS1..3 port type 0. Its
// third adapter is there until the browser tests take its board away.
TEST(AdapterDiscovery, NumbersTheUsbAdaptersFirstThenTheRealUart) {
    std::map<unsigned, std::string> expected = {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}};
    if (std::filesystem::exists("/dev/ttyUSB2")) {
        expected[3] = "/dev/ttyUSB2";
    }
    expected[static_cast<unsigned>(expected.size()) + 1] = "/dev/ttyS0";
    EXPECT_EQ(platform::PosixSerialSystem().ports(), expected);
}

// A descriptor of the device beside the port under test: to read back what the driver took, or
// as another program's. Opened before the port: the kernel raises DTR and RTS at every open of a
// line that is not at speed 0, so a later one would change what it looks at. Root passes the
// port's exclusivity, and the lock only stops openers that take it too.
class DeviceView {
public:
    explicit DeviceView(const char* path)
        : fd(::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~DeviceView() {
        if (fd >= 0)
            ::close(fd);
    }
    DeviceView(const DeviceView&) = delete;
    DeviceView& operator=(const DeviceView&) = delete;

    bool isOpen() const { return fd >= 0; }
    termios settings() const {
        termios now{};
        EXPECT_EQ(::tcgetattr(fd, &now), 0) << "tcgetattr: " << std::strerror(errno);
        return now;
    }
    bool change(const termios& wanted) const { return ::tcsetattr(fd, TCSANOW, &wanted) == 0; }
    int modemLines() const {
        int lines = 0;
        EXPECT_EQ(::ioctl(fd, TIOCMGET, &lines), 0)
            << "the driver refuses TIOCMGET: " << std::strerror(errno);
        return lines;
    }
    bool raiseModemLines() const {
        const int lines = TIOCM_DTR | TIOCM_RTS;
        return ::ioctl(fd, TIOCMBIS, &lines) == 0;
    }
    // As a terminal program that takes the device for itself without the lock.
    bool takeExclusively() const { return ::ioctl(fd, TIOCEXCL) == 0; }
    bool exclusive() const {
        int state = 0;
        EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &state), 0)
            << "the driver refuses TIOCGEXCL: " << std::strerror(errno);
        return state != 0;
    }

private:
    int fd;
};

// What another program may have left on the device; the driver keeps it from one open to the
// next.
struct LeftSettings {
    const char* what;
    speed_t speed;
    tcflag_t controlFlags; // in place of the character size
    tcflag_t inputFlags;
    tcflag_t localFlags;
};

constexpr LeftSettings leftBehind[] = {
    // Leaving speed 0 makes the driver raise DTR and RTS.
    {"speed 0 (hung up)", B0, CS8, 0, 0},
    {"9600 baud 7E2, hardware and software flow control, a terminal's input", B9600,
     CS7 | PARENB | CSTOPB | CRTSCTS, IXON | IXOFF | INPCK | ICRNL, ICANON | ECHO | ISIG},
    {"115200 baud raw", B115200, CS8, 0, 0},
};

struct WantedSpeed {
    const char* what;
    SerialSpeed speed;
    speed_t baud;
};

constexpr WantedSpeed wantedSpeeds[] = {{"38400 baud", SerialSpeed::Baud38400, B38400},
                                        {"115200 baud", SerialSpeed::Baud115200, B115200}};

TEST(AdapterSettings, TheDriverHoldsRaw8N1WithoutFlowControlAndDtrRtsOff) {
    platform::PosixSerialSystem serial;
    for (const LeftSettings& left : leftBehind) {
        for (const WantedSpeed& wanted : wantedSpeeds) {
            SCOPED_TRACE(std::string(left.what) + ", then " + wanted.what);
            const DeviceView view(BoardDevice);
            ASSERT_TRUE(view.isOpen()) << BoardDevice << ": " << std::strerror(errno);
            termios before = view.settings();
            before.c_cflag = (before.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | left.controlFlags;
            before.c_iflag |= left.inputFlags;
            before.c_lflag |= left.localFlags;
            ASSERT_EQ(::cfsetspeed(&before, left.speed), 0);
            ASSERT_TRUE(view.change(before)) << "the driver refuses: " << std::strerror(errno);

            const auto port = serial.open(BoardPort);
            ASSERT_NE(port, nullptr);
            ASSERT_TRUE(port->configure(wanted.speed)) << "the driver refuses the settings";
            const termios now = view.settings();
            EXPECT_EQ(::cfgetospeed(&now), wanted.baud);
            EXPECT_EQ(::cfgetispeed(&now), wanted.baud);
            EXPECT_EQ(now.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
            EXPECT_EQ(now.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
            EXPECT_EQ(now.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
            EXPECT_EQ(now.c_iflag & (IXON | IXOFF | IXANY | INPCK | ICRNL | ISTRIP), 0u);
            EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
            EXPECT_EQ(now.c_oflag & OPOST, 0u);
            EXPECT_EQ(now.c_cc[VMIN], 0);
            EXPECT_EQ(now.c_cc[VTIME], 0);
            const int lines = view.modemLines();
            EXPECT_EQ(lines & TIOCM_DTR, 0) << "DTR is on";
            EXPECT_EQ(lines & TIOCM_RTS, 0) << "RTS is on";
        }
    }
}

// Another program holds the silent adapter for itself, with DTR and RTS on: the loader, run by
// root, must neither open it, nor probe it, nor leave it changed.
TEST(AdapterSharing, APortAnotherProgramHoldsExclusivelyStaysItsForRootToo) {
    const DeviceView other(SilentDevice);
    ASSERT_TRUE(other.isOpen()) << SilentDevice << ": " << std::strerror(errno);
    ASSERT_TRUE(other.takeExclusively()) << "the driver refuses TIOCEXCL: " << std::strerror(errno);
    ASSERT_TRUE(other.raiseModemLines()) << "the driver refuses TIOCMBIS: " << std::strerror(errno);
    platform::PosixSerialSystem serial;
    testing::QuietMidi midi;
    SteadyClock clock;
    BoardLink link(LinkSystems{midi, serial, clock, nullptr});
    for (const std::uint16_t speed : {SpeedUntouched, SpeedStandard}) {
        SCOPED_TRACE(speed == SpeedUntouched ? "probing" : "opening at 38400 baud");
        EXPECT_FALSE(link.Open(makeSerialSelector(SilentPort), speed));
        link.Close();
        EXPECT_TRUE(other.exclusive());
        EXPECT_EQ(other.modemLines() & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR | TIOCM_RTS);
    }
}

class AdapterLink : public kernel_serial::BoardLineTest {
protected:
    BoardLink link{systems};
};

TEST_F(AdapterLink, TheBoardAnswersAt38400AndAfterTheSpeedChangeAt115200) {
    ASSERT_TRUE(link.Open(makeSerialSelector(BoardPort), SpeedStandard));
    EXPECT_EQ(link.DeviceName(), "COM1");
    BoardIdentity identity;
    ASSERT_TRUE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, TheBoard);

    // As the loader's Update does it.
    std::array<std::uint8_t, 2 * MaxPacketWords> answer{};
    ASSERT_TRUE(AskForFastSerialSpeed(link, answer, sleepFor)) << "the board did not agree";
    link.Close();
    sleepFor(BaudSwapReopenMs);
    ASSERT_TRUE(link.Open(makeSerialSelector(BoardPort), SpeedFast));
    ASSERT_TRUE(RequestIdentity(link, identity)) << "no answer at 115200 baud";
    EXPECT_EQ(identity, TheBoard);

    // A full packet is a dozen of the adapter's 64-byte USB transfers; it goes out whole and the
    // board takes it.
    link.SetTimeout(2000);
    ASSERT_TRUE(SendErase(link, identity, 0x70000, MaxPacketWords));
    EXPECT_EQ(WaitAnswer(link, identity), AnswerAck);
    const std::vector<std::uint8_t> words(2 * MaxPacketWords, 0xA5);
    SendDataPacket(link, identity, 0x70000, words, 0, false);
    EXPECT_EQ(WaitAnswer(link, identity), AnswerAck);
}

struct SilentLine {
    const char* what;
    unsigned port;
    std::uint16_t speed;
};

constexpr SilentLine silentLines[] = {
    {"nothing at the far end of the second adapter", SilentPort, SpeedStandard},
    {"the board's line at 115200 baud without the speed change", BoardPort, SpeedFast},
};

// Every wait ends at its deadline (give or take the emulation's pace), never later.
TEST_F(AdapterLink, WhereNothingAnswersEveryWaitEndsAtItsDeadline) {
    const auto endsWithin = [](auto wait, std::chrono::milliseconds deadline) {
        const auto start = Clock::now();
        wait();
        const auto took = Clock::now() - start;
        EXPECT_GE(took, deadline);
        EXPECT_LT(took, deadline + std::chrono::seconds(1));
    };
    for (const SilentLine& line : silentLines) {
        SCOPED_TRACE(line.what);
        ASSERT_TRUE(link.Open(makeSerialSelector(line.port), line.speed));
        BoardIdentity identity;
        endsWithin([&] { EXPECT_FALSE(RequestIdentity(link, identity)); },
                   std::chrono::milliseconds(400));
        EXPECT_EQ(identity, BoardIdentity{});
        link.SetTimeout(300);
        endsWithin([&] { EXPECT_EQ(WaitAnswer(link, TheBoard), AnswerTimeout); },
                   std::chrono::milliseconds(300));
        std::array<std::uint8_t, 2 * MaxPacketWords> answer{};
        EXPECT_FALSE(AskForFastSerialSpeed(link, answer, sleepFor));
        link.Close();
    }
}

} // namespace
} // namespace boardload
