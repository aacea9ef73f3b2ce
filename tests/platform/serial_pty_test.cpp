// The serial adapter and BoardLink over a real pseudo-terminal, with a board answering on the
// master side.
#include "boardload/protocol.h"
#include "platform/serial_posix.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace boardload {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture registers the pseudo-terminal's slave under this number, and the link's DeviceName
// shows it again as COM7.
constexpr unsigned PortNumber = 7;

const Bytes Reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                     0x47, 0x05, 0x07, 0x31, 0x2E, 0x30, 0x35, 0xF7};

// LinkSystems needs a MIDI system even for a serial link; this one lists no ports and opens none,
// so only the serial side can carry data.
class NoMidi final : public MidiSystem {
public:
    unsigned outputCount() override { return 0; }
    unsigned inputCount() override { return 0; }
    std::string outputName(unsigned) override { return {}; }
    std::string inputName(unsigned) override { return {}; }
    std::unique_ptr<MidiOutputPort> openOutput(unsigned) override { return nullptr; }
    std::unique_ptr<MidiInputPort> openInput(unsigned, MidiInputSink&) override { return nullptr; }
};

// A board on the master side: answers the identity request with Reply and every data packet
// with an acceptance, until stopped.
class PtyBoard {
public:
    // The thread runs from construction on and only borrows the descriptor: the fixture closes it
    // in TearDown, after the test's local board has been joined.
    explicit PtyBoard(int masterFd) : master(masterFd), worker([this] { run(); }) {}
    // The flag must be set before the join, or run() never leaves its loop; its 5 ms poll bounds
    // the wait.
    ~PtyBoard() {
        stop = true;
        worker.join();
    }
    // Copies under the lock, since the worker may still be appending.
    Bytes received() const {
        std::lock_guard lock(mutex);
        return seen;
    }

private:
    // Rebuilds messages from a byte stream that read may cut anywhere: 0xF0 starts a message
    // afresh, 0xF7 completes it and hands it to answer(). A message split over several reads
    // therefore still arrives whole.
    void run() {
        Bytes message;
        while (!stop) {
            pollfd ready{master, POLLIN, 0};
            // The timeout brings the loop back to the stop flag while the line is quiet; a
            // blocking read would keep the destructor waiting.
            if (::poll(&ready, 1, 5) <= 0 || !(ready.revents & POLLIN))
                continue;
            std::uint8_t chunk[256];
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            // A failed read gives -1, and the loop then runs no round.
            for (ssize_t i = 0; i < n; ++i) {
                const std::uint8_t byte = chunk[i];
                {
                    // Held for the append only, so that received() is not kept waiting while an
                    // answer is written.
                    std::lock_guard lock(mutex);
                    seen.push_back(byte);
                }
                if (byte == 0xF0)
                    message.clear();
                message.push_back(byte);
                if (byte == 0xF7)
                    answer(message);
            }
        }
    }
    // Indices count from the 0xF0, which run() keeps in the message. A data packet is told by its
    // length and a zero at index 7; the acceptance repeats bytes 4 to 6 of the packet. The
    // checksum is not looked at here.
    void answer(const Bytes& message) {
        if (message == Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}) {
            send(Reply);
        } else if (message.size() > 14 && message[7] == 0x00) {
            send({0xF0, 0x00, 0x20, 0x00, message[4], message[5], message[6], 0x05, 0xF7});
        }
    }
    void send(const Bytes& bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int master;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    // Every byte of every link opened during the board's life, in order and never cleared.
    Bytes seen;
    // Declared last: members are initialized in this order, so the mutex, the flag and the buffer
    // exist before the thread starts using them.
    std::thread worker;
};

class SerialPtyTest : public testing::Test {
protected:
    void SetUp() override {
        char name[128] = {};
        // The slave's path lands in name, so that the adapter can open it like any device file.
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        slavePath = name;
        serial.registerPort(PortNumber, slavePath);
    }
    void TearDown() override {
        ::close(slave);
        ::close(master);
    }

    // Settings belong to the terminal and not to a descriptor, so the fixture's own slave
    // descriptor shows what the adapter set through another.
    termios slaveSettings() const {
        termios settings{};
        ::tcgetattr(slave, &settings);
        return settings;
    }

    int master = -1;
    int slave = -1; // held open so that the line stays up between our opens
    std::string slavePath;
    platform::PosixSerialSystem serial;
    NoMidi midi;
    SteadyClock clock;
    LinkSystems systems{midi, serial, clock, nullptr};
};

TEST_F(SerialPtyTest, IdentifiesAndWritesAt38400ThenAt115200) {
    PtyBoard board(master);
    BoardLink link(systems);
    const BoardIdentity expected{0x87, 0x05, 0x07, 0x312E3035};

    ASSERT_TRUE(link.Open(makeSerialSelector(PortNumber), SpeedStandard));
    EXPECT_EQ(link.DeviceName(), "COM7");
    const termios standard = slaveSettings();
    EXPECT_EQ(::cfgetospeed(&standard), static_cast<speed_t>(B38400));
    BoardIdentity identity;
    ASSERT_TRUE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, expected);
    link.Close();

    ASSERT_TRUE(link.Open(makeSerialSelector(PortNumber), SpeedFast));
    const termios fast = slaveSettings();
    EXPECT_EQ(::cfgetospeed(&fast), static_cast<speed_t>(B115200));
    EXPECT_EQ(fast.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(fast.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(fast.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(fast.c_lflag & (ICANON | ECHO), 0u);
    ASSERT_TRUE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, expected);

    // A full packet goes out whole and its acceptance comes back.
    const Bytes words(2 * MaxPacketWords, 0xA5);
    SendDataPacket(link, identity, 0x4000, words, 0, false);
    link.SetTimeout(2000);
    EXPECT_EQ(WaitAnswer(link, identity), AnswerAck);
    link.Close();
    // Two identity requests of six bytes, one for each open, and the packet. The count is complete
    // by now, since the board records a packet's last byte before it answers.
    EXPECT_EQ(board.received().size(), 6u + 6u + SysExBufferSize);
}

TEST_F(SerialPtyTest, ProbingLeavesTheSettingsAlone) {
    // 9600 baud and canonical mode both differ from what a configuring open leaves, so any change
    // made by the probe would show.
    termios before = slaveSettings();
    ::cfsetospeed(&before, B9600);
    ::cfsetispeed(&before, B9600);
    before.c_lflag |= ICANON;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);
    BoardLink link(systems);
    ASSERT_TRUE(link.Open(makeSerialSelector(PortNumber), SpeedUntouched));
    link.Close();
    const termios after = slaveSettings();
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B9600));
    EXPECT_NE(after.c_lflag & ICANON, 0u);
}

// The link sleeps its poll in the loader's clock, so a read must not wait in the port.
TEST_F(SerialPtyTest, ReadsReturnAtOnceWithWhatHasArrived) {
    auto port = serial.open(PortNumber);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->configure(SerialSpeed::Baud38400));
    std::uint8_t buffer[8] = {};
    std::size_t got = 9;
    const auto start = std::chrono::steady_clock::now();
    for (int read = 0; read < 100; ++read) {
        EXPECT_TRUE(port->read(buffer, sizeof buffer, got));
        EXPECT_EQ(got, 0u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    const std::uint8_t fc = 0xFC;
    ASSERT_EQ(::write(master, &fc, 1), 1);
    for (int tries = 0; tries < 1000 && got == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(port->read(buffer, sizeof buffer, got));
    }
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], 0xFC);
}

// A port held by one link is busy for every other opener, root included.
TEST_F(SerialPtyTest, AHeldPortIsBusyForASecondLink) {
    BoardLink first(systems);
    BoardLink second(systems);
    ASSERT_TRUE(first.Open(makeSerialSelector(PortNumber), SpeedStandard));
    // An open that would leave the settings alone is refused as well, not just one that configures
    // the port.
    EXPECT_FALSE(second.Open(makeSerialSelector(PortNumber), SpeedUntouched));
    EXPECT_FALSE(second.Open(makeSerialSelector(PortNumber), SpeedStandard));
    first.Close();
    EXPECT_TRUE(second.Open(makeSerialSelector(PortNumber), SpeedStandard));
}

// The device goes away under an open link (the master's hang-up makes reads fail with EIO, as
// an unplugged adapter's do): every wait ends at its deadline, sends fail, Close returns.
TEST_F(SerialPtyTest, ADeviceRemovedWhileOpenEndsEveryWait) {
    BoardLink link(systems);
    ASSERT_TRUE(link.Open(makeSerialSelector(PortNumber), SpeedStandard));
    ::close(master);
    // Keeps TearDown from closing this number again, which another descriptor may have taken by
    // then.
    master = -1;
    BoardIdentity identity;
    EXPECT_FALSE(RequestIdentity(link, identity));
    EXPECT_EQ(identity, BoardIdentity{});
    const BoardIdentity board{0x87, 0x05, 0x07, 0};
    const Bytes words(2 * MaxPacketWords, 0x5A);
    SendDataPacket(link, board, 0x4000, words, 0, false);
    link.SetTimeout(50);
    EXPECT_EQ(WaitAnswer(link, board), AnswerTimeout);
    EXPECT_FALSE(link.SendLong(IdentityRequest.data(), IdentityRequest.size()));
    std::uint8_t byte = 0;
    std::size_t got = 0;
    EXPECT_FALSE(link.ReadBytes(&byte, 1, got));
    EXPECT_EQ(got, 0u);
    // The waits above read until their deadline: each failed read must still sleep the poll's
    // millisecond in the clock, or they spin on the gone device.
    const auto start = std::chrono::steady_clock::now();
    for (int read = 0; read < 20; ++read)
        link.ReadBytes(&byte, 1, got);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    link.Close();
    EXPECT_FALSE(link.isOpen());
}

TEST_F(SerialPtyTest, UnknownPortsAndNonTerminalsDoNotOpen) {
    EXPECT_EQ(serial.open(99), nullptr);
    // This path exists and can be opened, but it is not a terminal.
    serial.registerPort(8, "/dev/null");
    EXPECT_EQ(serial.open(8), nullptr);
    serial.registerPort(9, "/nonexistent/tty");
    EXPECT_EQ(serial.open(9), nullptr);
    // The failed opens have left the other registration as it was.
    EXPECT_EQ(serial.ports().at(PortNumber), slavePath);
    serial.unregisterPort(9);
    EXPECT_EQ(serial.devicePath(9), "");
}

} // namespace
} // namespace boardload

namespace platform {
namespace {

// A /dev and a /sys/class/tty of our own: USB adapters first, then ACM modems, then the UARTs
// that sysfs gives a port type, each in number order.
TEST(SerialDiscoveryTest, NumbersDevicesInAStableOrder) {
    // The process number keeps runs at the same time out of each other's folders.
    const auto root =
        std::filesystem::temp_directory_path() / ("tonquill-serial-" + std::to_string(::getpid()));
    const auto dev = root / "dev";
    const auto ttyClass = root / "class";
    std::filesystem::create_directories(dev);
    // Created out of order on purpose. ttyUSB2 must come before ttyUSB10, which plain string order
    // would reverse; tty5, ttySAC0 and the numberless ttyUSB must not be listed.
    for (const char* name :
         {"ttyS1", "ttyUSB10", "ttyACM0", "ttyS0", "ttyUSB2", "ttySAC0", "ttyS2", "tty5", "ttyUSB"})
        std::ofstream(dev / name).put('\n');
    // Type 0 leaves ttyS1 out although its device file exists; ttyS0 and ttyS2, with a nonzero
    // type, stay in.
    const std::map<std::string, int> types = {{"ttyS0", 4}, {"ttyS1", 0}, {"ttyS2", 4}};
    for (const auto& [name, type] : types) {
        std::filesystem::create_directories(ttyClass / name);
        std::ofstream(ttyClass / name / "type") << type << '\n';
    }
    const std::vector<std::string> expected = {
        (dev / "ttyUSB2").string(), (dev / "ttyUSB10").string(), (dev / "ttyACM0").string(),
        (dev / "ttyS0").string(), (dev / "ttyS2").string()};
    EXPECT_EQ(discoverSerialDevices(dev, ttyClass), expected);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace platform
