// A real run of `tonquill sim --serial`: a small client on the printed pseudo-terminal does what
// the loader does, speed change included.

#include "sim_fixture.h"
#include "sim_process.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <termios.h>

namespace {

using namespace simtest;

// The loader's side of a serial line, raw 8N1 at the given speed.
class SerialClient {
public:
    SerialClient(const std::string& path, speed_t speed) {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        termios settings{};
        if (fd < 0 || ::tcgetattr(fd, &settings) != 0) {
            return;
        }
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    ~SerialClient() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    bool isOpen() const { return fd >= 0; }

    void write(const Bytes& bytes) {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Exactly count bytes, or what came within 5 s.
    Bytes read(std::size_t count) {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                std::uint8_t buffer[64];
                const ssize_t got =
                    ::read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
                if (got > 0) {
                    bytes.insert(bytes.end(), buffer, buffer + got);
                }
            }
        }
        return bytes;
    }

private:
    int fd = -1;
};

TEST(SimSerialProcess, IdentifySwapSpeedWriteAndKeepTheImage) {
    const auto image = std::filesystem::temp_directory_path() /
                       ("sim_serial_" + std::to_string(::getpid()) + ".bin");
    SimProcess sim({"sim", "--serial", "--baud-swap", "--code", "0x87", "--device", "5", "--model",
                    "7", "--version", "1.05", "--nack-packet", "2", "--memory-image",
                    image.string()});
    const std::string path = sim.lineStartingWith("serial port: ");
    ASSERT_FALSE(path.empty()) << sim.all;
    const boardload::BoardIdentity board{0x87, 5, 7, 0x312E3035};
    const Bytes identityRequest(boardload::IdentityRequest.begin(),
                                boardload::IdentityRequest.end());
    const Bytes reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                         0x47, 0x05, 0x07, '1',  '.',  '0',  '5',  0xF7};
    {
        SerialClient slow(path, B38400);
        ASSERT_TRUE(slow.isOpen());
        slow.write(identityRequest);
        EXPECT_EQ(slow.read(17), reply);
        slow.write(Bytes(boardload::BaudSwapRequest.begin(), boardload::BaudSwapRequest.end()));
        EXPECT_EQ(slow.read(1), Bytes{0xFC});
    }
    SerialClient fast(path, B115200);
    fast.write(identityRequest);
    EXPECT_EQ(fast.read(17), reply);
    fast.write(eraseCommand(board, 0x8000, 4));
    EXPECT_EQ(fast.read(9), answerBytes(board, boardload::StatusAck));
    fast.write(dataPacket(board, 0x8000, {0x1234, 0xABCD}));
    EXPECT_EQ(fast.read(9), answerBytes(board, boardload::StatusAck));
    const Bytes second = dataPacket(board, 0x8002, {0x0102, 0x0304});
    fast.write(second);
    EXPECT_EQ(fast.read(9), answerBytes(board, boardload::StatusNack));
    fast.write(second);
    EXPECT_EQ(fast.read(9), answerBytes(board, boardload::StatusAck));

    EXPECT_EQ(sim.interrupt(), 0) << sim.all;
    EXPECT_NE(sim.all.find("memory image: 4 words"), std::string::npos) << sim.all;
    std::ifstream in(image, std::ios::binary);
    const std::string words{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(words, std::string("\x34\x12\xCD\xAB\x02\x01\x04\x03", 8));
    std::filesystem::remove(image);
}

TEST(SimSerialProcess, BadOptionsAreRefused) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sim", "--serial", "--code", "0x50"},
          std::vector<std::string>{"sim", "--serial", "--version", "1.5"},
          std::vector<std::string>{"sim", "--serial", "--status-packet", "3"}}) {
        SimProcess sim(args);
        EXPECT_EQ(sim.waitForExit(), 1) << args[3];
    }
}

} // namespace
