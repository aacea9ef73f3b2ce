// The RtMidi adapter (and BoardLink over it) on the kernel's ALSA sequencer, as a Linux desktop
// with a USB MIDI interface runs it. The test VM (scripts/vm-test.sh) loads snd-seq-dummy and
// snd-virmidi: client 14 "Midi Through", then clients 16..19, each the sequencer's face of a
// virtual raw MIDI device /dev/snd/midiC0D0..3. The test plays the far end of the cable on those
// raw devices with plain open/read/write/poll.
//
// What the VM's kernel (Debian's 6.1) was seen to do, and the cases rely on:
// - A raw device hears what the sequencer sends it only once its input has been started, which
//   its first read or poll does; events before that are dropped. The cable end polls on opening.
// - Bytes written on a raw device are dropped unless a sequencer client reads its port: inputs
//   are opened before the cable end writes.
// - Events sent directly (as RtMidi sends) reach the raw device within the sender's write; the
//   device keeps 4096 unread bytes and drops what comes on top.
// - Written bytes become events through the kernel's encoder, which holds a SysEx until its F7
//   or 256 bytes and sends real-time bytes at once; RtMidi joins the pieces of a SysEx into one
//   message (a real-time byte that came between two pieces is appended to the first).
// - Events become bytes with running status: B0 63 37 B0 62 52 reaches the cable as
//   B0 63 37 62 52.
#include "boardload/protocol.h"
#include "platform/midi_rtmidi.h"
#include "testing/dead_link.h"
#include "tests/platform/port_index.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace boardload {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Steady = std::chrono::steady_clock;
using platform::RtMidiSystem;
using std::chrono::milliseconds;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string hex(const Bytes& bytes, std::size_t limit = 24) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", bytes[i]);
        text += byte;
    }
    if (bytes.size() > limit)
        text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

// ---- The machine -------------------------------------------------------------------------------

constexpr unsigned RawDevices = 4;

// Only where card 0 is snd-virmidi: on a desktop card 0 may be a synthesizer.
bool insideTheTestVm() {
    std::ifstream id("/proc/asound/card0/id");
    std::string name;
    return std::getline(id, name) && name == "VirMIDI" && std::filesystem::exists("/dev/snd/seq");
}

#define SKIP_OUTSIDE_THE_VM()                                                                      \
    do {                                                                                           \
        if (!insideTheTestVm())                                                                    \
            GTEST_SKIP() << "outside the test VM: no virtual raw MIDI devices on card 0";          \
    } while (false)

// The listing a user sees, in index order, the same both ways.
const std::string ThroughName = "Midi Through:Midi Through Port-0 14:0";
std::string rawDeviceName(unsigned device) {
    const std::string number = std::to_string(device);
    return "Virtual Raw MIDI 0-" + number + ":VirMIDI 0-" + number + " " +
           std::to_string(16 + device) + ":0";
}
std::vector<std::string> machineListing() {
    std::vector<std::string> names = {ThroughName};
    for (unsigned device = 0; device < RawDevices; ++device)
        names.push_back(rawDeviceName(device));
    return names;
}
// The index of raw device d in that listing.
constexpr unsigned indexOfRawDevice(unsigned device) {
    return device + 1;
}

std::vector<std::string> outputNames(RtMidiSystem& midi) {
    std::vector<std::string> names;
    const unsigned count = midi.outputCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(midi.outputName(i));
    return names;
}
std::vector<std::string> inputNames(RtMidiSystem& midi) {
    std::vector<std::string> names;
    const unsigned count = midi.inputCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(midi.inputName(i));
    return names;
}

// The names of the sequencer's clients now, as the kernel lists them.
std::vector<std::string> sequencerClients() {
    std::ifstream clients("/proc/asound/seq/clients");
    std::vector<std::string> names;
    for (std::string line; std::getline(clients, line);) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (line.rfind("Client ", 0) == 0 && open != std::string::npos && close > open)
            names.push_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

// ---- The cable end -----------------------------------------------------------------------------

// The far end of the cable: raw MIDI device /dev/snd/midiC0D<n>, as a board behind an interface
// would see the line.
class CableEnd {
public:
    explicit CableEnd(unsigned device)
        : path("/dev/snd/midiC0D" + std::to_string(device)),
          fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
        // Starts the device's input (see the top): a poll, which consumes nothing.
        if (fd >= 0) {
            pollfd start{fd, POLLIN, 0};
            ::poll(&start, 1, 0);
        }
    }
    ~CableEnd() {
        if (fd >= 0)
            ::close(fd);
    }
    CableEnd(const CableEnd&) = delete;
    CableEnd& operator=(const CableEnd&) = delete;

    bool ready() const { return fd >= 0; }
    const std::string& name() const { return path; }

    // Reads until count bytes came or the deadline passed; what came.
    Bytes read(std::size_t count, milliseconds patience = milliseconds(3000)) {
        Bytes got;
        const auto deadline = Steady::now() + patience;
        while (got.size() < count) {
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline - Steady::now()).count();
            if (left <= 0 || !take(got, count - got.size(), static_cast<int>(left)))
                break;
        }
        return got;
    }

    // Everything that arrives until nothing has come for the quiet time.
    Bytes readUntilQuiet(milliseconds quiet = milliseconds(150)) {
        Bytes got;
        while (take(got, 4096, static_cast<int>(quiet.count()))) {
        }
        return got;
    }

    bool write(const Bytes& bytes) { return write(bytes.data(), bytes.size()); }
    bool write(const std::uint8_t* bytes, std::size_t count) {
        std::size_t done = 0;
        const auto deadline = Steady::now() + milliseconds(3000);
        while (done < count && Steady::now() < deadline) {
            const ssize_t n = ::write(fd, bytes + done, count - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else {
                pollfd room{fd, POLLOUT, 0};
                ::poll(&room, 1, 10);
            }
        }
        return done == count;
    }
    // In pieces of the given size with a pause after each, as a slow line delivers them.
    bool writeInPieces(const Bytes& bytes, std::size_t piece, milliseconds pause) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            if (!write(bytes.data() + at, std::min(piece, bytes.size() - at)))
                return false;
            std::this_thread::sleep_for(pause);
        }
        return true;
    }

private:
    // Waits up to timeoutMs for bytes and appends up to most of them; false when none came.
    bool take(Bytes& got, std::size_t most, int timeoutMs) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return false;
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(fd, buffer, std::min(most, sizeof buffer));
        if (n <= 0)
            return false;
        got.insert(got.end(), buffer, buffer + n);
        return true;
    }

    std::string path;
    int fd;
};

// ---- What an input delivers --------------------------------------------------------------------

struct Delivery {
    bool isShort = false;
    std::uint32_t packed = 0;
    Bytes bytes; // long messages
};

// Keeps every delivery of an input, in order; called on the input's thread.
class Recorder final : public MidiInputSink {
public:
    void onShortMessage(std::uint32_t packed) override {
        std::lock_guard lock(mutex);
        deliveries.push_back({true, packed, {}});
        arrived.notify_all();
    }
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard lock(mutex);
        deliveries.push_back({false, 0, Bytes(bytes, bytes + count)});
        arrived.notify_all();
    }

    // Waits until the long messages hold count bytes, or the deadline passes.
    bool waitForLongBytes(std::size_t count, milliseconds patience = milliseconds(3000)) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, patience, [&] { return longBytesLocked().size() >= count; });
    }
    bool waitForDeliveries(std::size_t count, milliseconds patience = milliseconds(3000)) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, patience, [&] { return deliveries.size() >= count; });
    }
    std::vector<Delivery> all() const {
        std::lock_guard lock(mutex);
        return deliveries;
    }
    Bytes longBytes() const {
        std::lock_guard lock(mutex);
        return longBytesLocked();
    }
    // Every byte delivered, in order: a short message as its bytes.
    Bytes everyByte() const {
        std::lock_guard lock(mutex);
        Bytes bytes;
        for (const Delivery& d : deliveries) {
            if (!d.isShort) {
                bytes = bytes + d.bytes;
                continue;
            }
            std::array<std::uint8_t, 3> shortBytes{};
            const std::size_t count = unpackShortMessage(d.packed, shortBytes);
            bytes.insert(bytes.end(), shortBytes.begin(), shortBytes.begin() + count);
        }
        return bytes;
    }

private:
    Bytes longBytesLocked() const {
        Bytes bytes;
        for (const Delivery& d : deliveries)
            if (!d.isShort)
                bytes = bytes + d.bytes;
        return bytes;
    }

    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Delivery> deliveries;
};

// ---- Messages ----------------------------------------------------------------------------------

// A SysEx of the given total length with data bytes that differ from message to message.
Bytes sysEx(std::size_t length, std::uint8_t seed = 0) {
    Bytes bytes(length);
    bytes.front() = 0xF0;
    for (std::size_t i = 1; i + 1 < length; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0x7F);
    bytes.back() = 0xF7;
    return bytes;
}

const Bytes Reply = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00,
                     0x47, 0x05, 0x07, 0x31, 0x2E, 0x30, 0x35, 0xF7};
const BoardIdentity ReplyIdentity{0x87, 0x05, 0x07, 0x312E3035};

// The channel messages a board parses from the bytes of its line: running status understood,
// real-time bytes and SysEx skipped.
std::vector<Bytes> parseChannelMessages(const Bytes& line) {
    std::vector<Bytes> messages;
    std::uint8_t running = 0;
    Bytes current;
    for (const std::uint8_t byte : line) {
        if (byte >= 0xF8)
            continue;
        if (byte & 0x80) {
            running = byte < 0xF0 ? byte : 0;
            current = running ? Bytes{byte} : Bytes{};
            continue;
        }
        if (!running)
            continue;
        if (current.empty())
            current.push_back(running);
        current.push_back(byte);
        if (current.size() == shortMessageLength(running)) {
            messages.push_back(current);
            current.clear();
        }
    }
    return messages;
}

// ---- Fixtures ----------------------------------------------------------------------------------

struct NoSerial final : SerialSystem {
    std::unique_ptr<SerialPort> open(unsigned) override { return nullptr; }
};

class AlsaTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_OUTSIDE_THE_VM();
        ASSERT_EQ(midi.backend(), RtMidiSystem::Backend::Alsa) << midi.lastError();
    }

    // A link to raw device 0 both ways, as the loader window opens it.
    void openLink(BoardLink& link) {
        ASSERT_EQ(midi.outputCount(), machineListing().size());
        ASSERT_EQ(midi.inputCount(), machineListing().size());
        ASSERT_TRUE(
            link.Open(makeMidiSelector(indexOfRawDevice(0), indexOfRawDevice(0)), SpeedStandard))
            << midi.lastError();
        ASSERT_TRUE(link.AllocSysExBuffers());
        EXPECT_EQ(link.DeviceName(), rawDeviceName(0));
        EXPECT_EQ(link.InputName(), rawDeviceName(0));
    }

    // The input that hears raw device n, delivering to the recorder.
    std::unique_ptr<MidiInputPort> listenTo(unsigned device, Recorder& recorder) {
        EXPECT_EQ(midi.inputCount(), machineListing().size());
        auto input = midi.openInput(indexOfRawDevice(device), recorder);
        EXPECT_TRUE(input) << midi.lastError();
        return input;
    }

    RtMidiSystem midi{"Tonquill ALSA test loader"};
    SteadyClock clock;
    NoSerial serial;
    LinkSystems systems{midi, serial, clock, nullptr};
};

// ---- Listing -----------------------------------------------------------------------------------

TEST_F(AlsaTest, ListsMidiThroughThenTheRawDevicesInClientOrderBothWays) {
    EXPECT_EQ(outputNames(midi), machineListing());
    EXPECT_EQ(inputNames(midi), machineListing());
    EXPECT_EQ(midi.outputName(static_cast<unsigned>(machineListing().size())), "");
    EXPECT_EQ(midi.inputName(99), "");
}

// The link's own ports are there for other programs, not in its own listings, so that opening
// one end does not move the index of the other; the probe clients live only as long as a
// listing.
TEST_F(AlsaTest, LeavesItsOwnLinkPortsAndProbeClientsOutOfItsListings) {
    BoardLink link(systems);
    openLink(link);
    EXPECT_EQ(outputNames(midi), machineListing());
    EXPECT_EQ(inputNames(midi), machineListing());

    RtMidiSystem observer("Tonquill ALSA test observer");
    const std::vector<std::string> outputs = outputNames(observer);
    const std::vector<std::string> inputs = inputNames(observer);
    ASSERT_EQ(outputs.size(), machineListing().size() + 1) << ::testing::PrintToString(outputs);
    ASSERT_EQ(inputs.size(), machineListing().size() + 1) << ::testing::PrintToString(inputs);
    EXPECT_EQ(outputs.back().rfind("Tonquill ALSA test loader:in ", 0), 0u) << outputs.back();
    EXPECT_EQ(inputs.back().rfind("Tonquill ALSA test loader:out ", 0), 0u) << inputs.back();

    const std::vector<std::string> clients = sequencerClients();
    EXPECT_EQ(std::count(clients.begin(), clients.end(), "Tonquill ALSA test loader"), 2)
        << ::testing::PrintToString(clients);
    for (const std::string& client : clients)
        EXPECT_EQ(client.find("probe"), std::string::npos) << client;
    link.Close();
    const std::vector<std::string> after = sequencerClients();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Tonquill ALSA test loader"), 0)
        << ::testing::PrintToString(after);
}

// Every count takes a new listing: a program's virtual ports appear in the next count and leave
// it when they go.
TEST_F(AlsaTest, CountsTakeAFreshListing) {
    ASSERT_EQ(midi.outputCount(), machineListing().size());
    ASSERT_EQ(midi.inputCount(), machineListing().size());
    auto other = std::make_unique<RtMidiSystem>("Tonquill ALSA test board");
    Recorder recorder;
    auto virtualInput = other->openVirtualInput("AlsaTest board in", "port", recorder);
    ASSERT_TRUE(virtualInput) << other->lastError();
    ASSERT_EQ(midi.outputCount(), machineListing().size() + 1);
    EXPECT_EQ(midi.outputName(static_cast<unsigned>(machineListing().size()))
                  .rfind("AlsaTest board in:port ", 0),
              0u);
    EXPECT_EQ(midi.inputCount(), machineListing().size());

    auto virtualOutput = other->openVirtualOutput("AlsaTest board out", "port");
    ASSERT_TRUE(virtualOutput) << other->lastError();
    ASSERT_EQ(midi.inputCount(), machineListing().size() + 1);
    EXPECT_EQ(midi.inputName(static_cast<unsigned>(machineListing().size()))
                  .rfind("AlsaTest board out:port ", 0),
              0u);

    virtualInput.reset();
    EXPECT_EQ(midi.outputCount(), machineListing().size());
    virtualOutput.reset();
    other.reset();
    EXPECT_EQ(outputNames(midi), machineListing());
    EXPECT_EQ(inputNames(midi), machineListing());
}

// ---- Opening by index --------------------------------------------------------------------------

TEST_F(AlsaTest, EachOutputIndexReachesItsOwnRawDevice) {
    std::vector<std::unique_ptr<CableEnd>> cables;
    for (unsigned device = 0; device < RawDevices; ++device) {
        cables.push_back(std::make_unique<CableEnd>(device));
        ASSERT_TRUE(cables.back()->ready()) << cables.back()->name() << ": " << strerror(errno);
    }
    ASSERT_EQ(midi.outputCount(), machineListing().size());
    std::vector<std::unique_ptr<MidiOutputPort>> outputs;
    for (unsigned device = 0; device < RawDevices; ++device) {
        outputs.push_back(midi.openOutput(indexOfRawDevice(device)));
        ASSERT_TRUE(outputs.back()) << midi.lastError();
        // A note-on on channel 1 + device, note 0x30 + device.
        const std::uint32_t noteOn = (0x90u + device) | (0x30u + device) << 8 | 0x40u << 16;
        EXPECT_TRUE(outputs.back()->sendShort(noteOn));
    }
    for (unsigned device = 0; device < RawDevices; ++device) {
        const Bytes expected = {static_cast<std::uint8_t>(0x90 + device),
                                static_cast<std::uint8_t>(0x30 + device), 0x40};
        EXPECT_EQ(cables[device]->readUntilQuiet(), expected) << cables[device]->name();
    }
}

TEST_F(AlsaTest, EachInputIndexHearsItsOwnRawDevice) {
    std::vector<std::unique_ptr<CableEnd>> cables;
    for (unsigned device = 0; device < RawDevices; ++device) {
        cables.push_back(std::make_unique<CableEnd>(device));
        ASSERT_TRUE(cables.back()->ready()) << cables.back()->name() << ": " << strerror(errno);
    }
    ASSERT_EQ(midi.inputCount(), machineListing().size());
    std::vector<Recorder> recorders(RawDevices);
    std::vector<std::unique_ptr<MidiInputPort>> inputs;
    for (unsigned device = 0; device < RawDevices; ++device) {
        inputs.push_back(midi.openInput(indexOfRawDevice(device), recorders[device]));
        ASSERT_TRUE(inputs.back()) << midi.lastError();
    }
    for (unsigned device = 0; device < RawDevices; ++device)
        ASSERT_TRUE(cables[device]->write(Bytes{static_cast<std::uint8_t>(0x90 + device),
                                                static_cast<std::uint8_t>(0x30 + device), 0x40}));
    for (unsigned device = 0; device < RawDevices; ++device) {
        EXPECT_TRUE(recorders[device].waitForDeliveries(1)) << cables[device]->name();
        // Anything sent elsewhere by mistake would have come by now.
        std::this_thread::sleep_for(milliseconds(50));
        const std::vector<Delivery> heard = recorders[device].all();
        ASSERT_EQ(heard.size(), 1u) << cables[device]->name();
        EXPECT_TRUE(heard[0].isShort);
        EXPECT_EQ(heard[0].packed, (0x90u + device) | (0x30u + device) << 8 | 0x40u << 16);
    }
}

// ---- SysEx out ---------------------------------------------------------------------------------

class AlsaSysExOutTest : public AlsaTest, public ::testing::WithParamInterface<std::size_t> {};

// The identity request, the identity reply's length, either side of the sequencer's 256-byte
// SysEx piece, and the long data packets: byte-exact on the cable, whether the sequencer carries
// them as one event or in the encoder's pieces; nothing after them.
TEST_P(AlsaSysExOutTest, ArrivesByteExactOnTheCable) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    ASSERT_EQ(midi.outputCount(), machineListing().size());
    auto output = midi.openOutput(indexOfRawDevice(0));
    ASSERT_TRUE(output) << midi.lastError();
    const std::size_t length = GetParam();
    const Bytes message = length == IdentityRequest.size()
                              ? Bytes(IdentityRequest.begin(), IdentityRequest.end())
                              : sysEx(length, static_cast<std::uint8_t>(length));
    ASSERT_TRUE(output->sendLong(message.data(), message.size()));
    const Bytes got = cable.read(message.size());
    EXPECT_EQ(got, message) << "sent " << hex(message) << "\ngot  " << hex(got);
    EXPECT_EQ(cable.readUntilQuiet(), Bytes{});
}

INSTANTIATE_TEST_SUITE_P(Lengths, AlsaSysExOutTest,
                         ::testing::Values(std::size_t{6}, IdentityReplyBytes, std::size_t{256},
                                           std::size_t{257}, std::size_t{780}, SysExBufferSize));

// ---- SysEx and short messages in ---------------------------------------------------------------

struct Pieces {
    const char* name;
    std::size_t size; // 0: one write
    int pauseMs;
};

class AlsaSysExInTest : public AlsaTest, public ::testing::WithParamInterface<Pieces> {};

// The kernel cuts what the cable brings into pieces of 256 bytes at most; the input hands the
// message on whole, in order.
TEST_P(AlsaSysExInTest, ALongSysExArrivesReassembledInOrder) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    Recorder recorder;
    auto input = listenTo(0, recorder);
    ASSERT_TRUE(input);
    const Bytes message = sysEx(780, 3);
    const Pieces pieces = GetParam();
    if (pieces.size == 0)
        ASSERT_TRUE(cable.write(message));
    else
        ASSERT_TRUE(cable.writeInPieces(message, pieces.size, milliseconds(pieces.pauseMs)));
    ASSERT_TRUE(recorder.waitForLongBytes(message.size())) << hex(recorder.longBytes());
    std::this_thread::sleep_for(milliseconds(50));
    const std::vector<Delivery> heard = recorder.all();
    ASSERT_EQ(heard.size(), 1u) << "the pieces were handed on apart";
    EXPECT_FALSE(heard[0].isShort);
    EXPECT_EQ(heard[0].bytes, message) << hex(heard[0].bytes);
}

INSTANTIATE_TEST_SUITE_P(Writes, AlsaSysExInTest,
                         ::testing::Values(Pieces{"OneWrite", 0, 0},
                                           Pieces{"SevenBytePieces", 7, 1},
                                           Pieces{"ByteByByte", 1, 0}),
                         [](const ::testing::TestParamInfo<Pieces>& p) { return p.param.name; });

// Real-time bytes may come anywhere on a line, inside a SysEx too. The kernel sends them at once
// and the SysEx when its piece is full or ends, so a real-time byte written within the first
// 256 bytes of a SysEx reaches the input before it, one written later between its pieces. The
// sink sees each real-time byte once and the SysEx's bytes in order.
TEST_F(AlsaTest, RealTimeBytesWithinASysExLeaveItsBytesInOrder) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    Recorder recorder;
    auto input = listenTo(0, recorder);
    ASSERT_TRUE(input);
    const Bytes message = sysEx(300, 5);
    ASSERT_TRUE(cable.write(message.data(), 100));
    ASSERT_TRUE(cable.write(Bytes{0xF8}));
    std::this_thread::sleep_for(milliseconds(20));
    ASSERT_TRUE(cable.write(message.data() + 100, 170));
    ASSERT_TRUE(cable.write(Bytes{0xFE}));
    std::this_thread::sleep_for(milliseconds(20));
    ASSERT_TRUE(cable.write(message.data() + 270, message.size() - 270));
    ASSERT_TRUE(recorder.waitForLongBytes(message.size()));
    std::this_thread::sleep_for(milliseconds(50));

    const Bytes all = recorder.everyByte();
    EXPECT_EQ(std::count(all.begin(), all.end(), std::uint8_t{0xF8}), 1) << hex(all, 400);
    EXPECT_EQ(std::count(all.begin(), all.end(), std::uint8_t{0xFE}), 1) << hex(all, 400);
    Bytes sysExBytes;
    std::copy_if(all.begin(), all.end(), std::back_inserter(sysExBytes),
                 [](std::uint8_t byte) { return byte < 0xF8; });
    EXPECT_EQ(sysExBytes, message);
    // As the kernel of the VM does it: F8 first, FE after the first 256-byte piece.
    EXPECT_EQ(all.front(), 0xF8);
    EXPECT_EQ(all[257], 0xFE) << hex(all, 400);
}

// A board's identity reply written in two halves with a timing clock and an active sensing byte
// between them, as a board that sends real-time bytes while it answers: BoardLink's identity
// wait reads it. (The kernel puts the real-time bytes before the reply; the identity collector,
// which on MIDI lets any status byte but F0 and F7 cancel a reply under way, real-time ones
// included, never sees them inside a reply of 17 bytes.) Then a full data packet goes out and
// its answer, with real-time bytes inside, is taken.
TEST_F(AlsaTest, LinkIdentifiesABoardWhoseReplyComesInHalvesAroundRealTimeBytes) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    BoardLink link(systems);
    openLink(link);
    link.DiscardInput();

    Bytes request;
    Bytes packet;
    std::thread board([&] {
        request = cable.read(IdentityRequest.size());
        if (request != Bytes(IdentityRequest.begin(), IdentityRequest.end()))
            return;
        cable.write(Reply.data(), 8);
        std::this_thread::sleep_for(milliseconds(5));
        cable.write(Bytes{0xF8, 0xFE});
        std::this_thread::sleep_for(milliseconds(5));
        cable.write(Reply.data() + 8, Reply.size() - 8);

        packet = cable.read(SysExBufferSize);
        cable.write(Bytes{0xF0, 0x00, 0x20, 0x00, 0xF8, 0x47, 0x05, 0x07, 0xFE, StatusAck, 0xF7});
    });
    BoardIdentity identity;
    const bool identified = RequestIdentity(link, identity);
    if (identified) {
        Bytes words(2 * MaxPacketWords);
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = static_cast<std::uint8_t>(i * 13);
        SendDataPacket(link, identity, 0x8000, words, 0, false);
        link.SetTimeout(3000);
        EXPECT_EQ(WaitAnswer(link, identity), AnswerAck);
    }
    board.join();
    ASSERT_EQ(request, Bytes(IdentityRequest.begin(), IdentityRequest.end())) << hex(request);
    ASSERT_TRUE(identified);
    EXPECT_EQ(identity, ReplyIdentity);
    ASSERT_EQ(packet.size(), SysExBufferSize) << hex(packet);
    EXPECT_EQ(packet.front(), 0xF0);
    EXPECT_EQ(packet.back(), 0xF7);
    link.FreeSysExBuffers();
    link.Close();
}

// Where the kernel puts those real-time bytes: before the reply, which comes whole.
TEST_F(AlsaTest, RealTimeBytesWrittenInsideAnIdentityReplyComeBeforeIt) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    Recorder recorder;
    auto input = listenTo(0, recorder);
    ASSERT_TRUE(input);
    ASSERT_TRUE(cable.write(Reply.data(), 8));
    std::this_thread::sleep_for(milliseconds(5));
    ASSERT_TRUE(cable.write(Bytes{0xF8, 0xFE}));
    std::this_thread::sleep_for(milliseconds(5));
    ASSERT_TRUE(cable.write(Reply.data() + 8, Reply.size() - 8));
    ASSERT_TRUE(recorder.waitForDeliveries(3));
    std::this_thread::sleep_for(milliseconds(50));
    const std::vector<Delivery> heard = recorder.all();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_TRUE(heard[0].isShort && heard[0].packed == 0xF8);
    EXPECT_TRUE(heard[1].isShort && heard[1].packed == 0xFE);
    EXPECT_FALSE(heard[2].isShort);
    EXPECT_EQ(heard[2].bytes, Reply);
}

// Short messages reach the sink packed, status byte lowest, running status on the line
// resolved; the link's ring keeps their status bytes only.
TEST_F(AlsaTest, ShortMessagesReachTheSinkAsTheLinkExpects) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    // A note-on, another under running status, a control change, a note-on of velocity 0.
    const Bytes line = {0x90, 0x3C, 0x40, 0x3E, 0x41, 0xB2, 0x07, 0x64, 0x93, 0x40, 0x00};
    {
        Recorder recorder;
        auto input = listenTo(0, recorder);
        ASSERT_TRUE(input);
        ASSERT_TRUE(cable.write(line));
        ASSERT_TRUE(recorder.waitForDeliveries(4));
        std::this_thread::sleep_for(milliseconds(50));
        const std::vector<Delivery> heard = recorder.all();
        const std::vector<std::uint32_t> expected = {0x403C90, 0x413E90, 0x6407B2, 0x004093};
        ASSERT_EQ(heard.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(heard[i].isShort) << i;
            EXPECT_EQ(heard[i].packed, expected[i]) << i;
        }
    }
    BoardLink link(systems);
    openLink(link);
    link.DiscardInput();
    ASSERT_TRUE(cable.write(line));
    link.SetTimeout(3000);
    Bytes statuses(4);
    std::size_t got = 0;
    EXPECT_TRUE(link.ReadBytes(statuses.data(), statuses.size(), got));
    EXPECT_EQ(statuses, (Bytes{0x90, 0x90, 0xB2, 0x93}));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(link.InputAvailable(), 0u);
}

// ---- Control changes out -----------------------------------------------------------------------

// The bank and program selection after an upload: 16 channels, each a bank select and a program
// change; the status bytes alternate, so every message carries its own.
TEST_F(AlsaTest, BankAndProgramSelectionReachesTheCable) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    BoardLink link(systems);
    openLink(link);
    SelectBankProgram(link, 0x8305);
    Bytes expected;
    for (std::uint8_t channel = 0; channel < 16; ++channel)
        expected = expected + Bytes{static_cast<std::uint8_t>(0xB0 + channel), 0x00, 0x05,
                                    static_cast<std::uint8_t>(0xC0 + channel), 0x03};
    EXPECT_EQ(cable.read(expected.size()), expected);
    EXPECT_EQ(cable.readUntilQuiet(), Bytes{});
}

// The reboot request's three control changes on channel 1, sent one by one with SendShort, and
// as the loader's Reboot sends them, in one SendLong. The kernel turns the events back into
// bytes with running status (B0 63 37 62 52 06 23), which a board behind a cable parses as the
// same three messages; either form is taken, the one seen is recorded ("reboot_bytes").
TEST_F(AlsaTest, RebootRequestReachesTheCableAsThreeControlChanges) {
    const std::vector<Bytes> reboot = {Bytes(RebootRequest.begin(), RebootRequest.begin() + 3),
                                       Bytes(RebootRequest.begin() + 3, RebootRequest.begin() + 6),
                                       Bytes(RebootRequest.begin() + 6, RebootRequest.end())};
    const Bytes plain(RebootRequest.begin(), RebootRequest.end());
    const Bytes withRunningStatus = {0xB0, 0x63, 0x37, 0x62, 0x52, 0x06, 0x23};
    for (const bool asOneSend : {false, true}) {
        SCOPED_TRACE(asOneSend ? "SendLong" : "SendShort");
        // A new cable each time: the kernel's running status starts over with the device.
        CableEnd cable(0);
        ASSERT_TRUE(cable.ready()) << strerror(errno);
        BoardLink link(systems);
        openLink(link);
        if (asOneSend) {
            EXPECT_TRUE(link.SendLong(RebootRequest.data(), RebootRequest.size()));
        } else {
            for (const Bytes& message : reboot)
                EXPECT_TRUE(link.SendShort(message.data(), message.size()));
        }
        link.Close();
        const Bytes line = cable.readUntilQuiet();
        EXPECT_EQ(parseChannelMessages(line), reboot) << hex(line);
        EXPECT_TRUE(line == withRunningStatus || line == plain) << hex(line);
        RecordProperty(asOneSend ? "reboot_bytes_send_long" : "reboot_bytes_send_short", hex(line));
    }
}

// ---- Closing -----------------------------------------------------------------------------------

// An upload's last packets, and the link closed at once: every byte reaches the cable. Five
// packets (3910 bytes) fit the raw device's 4096 unread bytes, so the cable end may read them
// after the close.
TEST_F(AlsaTest, ClosingRightAfterSendingLosesNothing) {
    CableEnd cable(0);
    ASSERT_TRUE(cable.ready()) << strerror(errno);
    Bytes expected;
    {
        BoardLink link(systems);
        openLink(link);
        for (std::uint8_t k = 0; k < 5; ++k) {
            const Bytes packet = sysEx(SysExBufferSize, static_cast<std::uint8_t>(17 * k));
            EXPECT_TRUE(link.SendLong(packet.data(), packet.size()));
            expected = expected + packet;
        }
        link.Close();
    }
    const Bytes got = cable.read(expected.size());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the bytes differ";
    EXPECT_EQ(cable.readUntilQuiet(), Bytes{});
}

// ---- A device that goes ------------------------------------------------------------------------

// A program's ports that the loader's output and input were opened to, gone under them.
class PeerPorts {
public:
    PeerPorts()
        : midi(std::make_unique<RtMidiSystem>("Tonquill ALSA test peer")),
          in(midi->openVirtualInput("AlsaTest peer in", "port", recorder)),
          out(midi->openVirtualOutput("AlsaTest peer out", "port")) {}
    bool ready() const { return in && out; }
    void vanish() {
        in.reset();
        out.reset();
        midi.reset();
    }
    Recorder recorder;

private:
    std::unique_ptr<RtMidiSystem> midi;
    std::unique_ptr<MidiInputPort> in;
    std::unique_ptr<MidiOutputPort> out;
};

TEST_F(AlsaTest, SendsToAPortWhosePeerHasGoneFail) {
    PeerPorts peer;
    ASSERT_TRUE(peer.ready());
    const int index = indexOf(
        midi.outputCount(), [this](unsigned i) { return midi.outputName(i); }, "AlsaTest peer in");
    ASSERT_GE(index, 0);
    auto output = midi.openOutput(static_cast<unsigned>(index));
    ASSERT_TRUE(output) << midi.lastError();
    ASSERT_TRUE(output->sendLong(IdentityRequest.data(), IdentityRequest.size()));
    ASSERT_TRUE(peer.recorder.waitForDeliveries(1));

    peer.vanish();
    const Bytes packet = sysEx(SysExBufferSize);
    EXPECT_FALSE(output->sendLong(packet.data(), packet.size()));
    EXPECT_FALSE(output->sendShort(0x0500B0));
    output.reset();
}

// The link opened to those ports: after they go its sends fail, its waits end at their
// deadlines, and Close returns.
TEST_F(AlsaTest, LinkToAPeerThatHasGoneTimesOutNormally) {
    PeerPorts peer;
    ASSERT_TRUE(peer.ready());
    const int output = indexOf(
        midi.outputCount(), [this](unsigned i) { return midi.outputName(i); }, "AlsaTest peer in");
    const int input = indexOf(
        midi.inputCount(), [this](unsigned i) { return midi.inputName(i); }, "AlsaTest peer out");
    ASSERT_GE(output, 0);
    ASSERT_GE(input, 0);
    BoardLink link(systems);
    ASSERT_TRUE(
        link.Open(makeMidiSelector(static_cast<unsigned>(output), static_cast<unsigned>(input)),
                  SpeedStandard));
    ASSERT_TRUE(link.AllocSysExBuffers());
    peer.vanish();

    const auto started = Steady::now();
    EXPECT_FALSE(link.SendLong(IdentityRequest.data(), IdentityRequest.size()));
    const std::array<std::uint8_t, 3> bankSelect = {0xB0, 0x00, 0x05};
    EXPECT_FALSE(link.SendShort(bankSelect.data(), bankSelect.size()));
    boardload::testing::expectEveryOperationEndsOnADeadLink(link);
    // 400 ms for the identity, 100 ms each for the answer and the read, and the sends' checks.
    EXPECT_LT(Steady::now() - started, std::chrono::seconds(3));
}

// ---- A client that cannot be created -----------------------------------------------------------

// What a child process reports of its RtMidiSystem, a line per fact.
std::string reportWithoutSequencerAccess() {
    std::ostringstream report;
    RtMidiSystem midi("Tonquill ALSA test nobody");
    report << "backend " << static_cast<int>(midi.backend()) << '\n';
    report << "error " << midi.lastError() << '\n';
    report << "outputs " << midi.outputCount() << '\n';
    report << "inputs " << midi.inputCount() << '\n';
    report << "name '" << midi.outputName(0) << "'\n";
    report << "output " << (midi.openOutput(0) ? "opened" : "null") << '\n';
    Recorder recorder;
    report << "input " << (midi.openInput(0, recorder) ? "opened" : "null") << '\n';
    report << "virtual " << (midi.openVirtualOutput("AlsaTest nobody", "port") ? "opened" : "null")
           << '\n';
    SteadyClock clock;
    NoSerial serial;
    BoardLink link(LinkSystems{midi, serial, clock, nullptr});
    report << "link " << (link.Open(makeMidiSelector(1, 1), SpeedStandard) ? "opened" : "refused")
           << '\n';
    return report.str();
}

// A user who may not open the sequencer (/dev/snd/seq is root's alone in the VM; on a desktop,
// a user outside the audio group) and has no JACK server: no devices, a reason, nothing opens,
// nothing crashes, nothing is printed.
TEST(AlsaClientTest, WithoutAccessToTheSequencerListsNothingAndOpensNothing) {
    SKIP_OUTSIDE_THE_VM();
    ASSERT_EQ(::geteuid(), 0u) << "the test drops root; it must have it";
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        ::setenv("JACK_DEFAULT_SERVER", "tonquill-alsa-test-no-such-server", 1);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const std::string report = reportWithoutSequencerAccess();
        const bool written =
            ::write(out[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Both pipes until the child has closed them, for 30 seconds at most.
    std::string report;
    std::string printed;
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && Steady::now() < deadline) {
        if (::poll(pipes, 2, 100) <= 0)
            continue;
        for (pollfd& p : pipes) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[512];
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n <= 0) {
                p.fd = -1;
                --open;
            } else {
                (p.fd == out[0] ? report : printed).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    const bool hung = open > 0;
    if (hung)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(out[0]);
    ::close(err[0]);
    ASSERT_FALSE(hung) << "the child hung; it reported:\n" << report;
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "3: root could not be dropped, 4: no report";

    std::istringstream lines(report);
    std::vector<std::string> facts;
    for (std::string line; std::getline(lines, line);)
        facts.push_back(line);
    ASSERT_EQ(facts.size(), 9u) << report;
    EXPECT_EQ(facts[0], "backend " + std::to_string(static_cast<int>(RtMidiSystem::Backend::None)))
        << "it fell back to something";
    EXPECT_NE(facts[1].find("/dev/snd/seq"), std::string::npos) << facts[1];
    EXPECT_NE(facts[1].find("JACK"), std::string::npos) << facts[1];
    EXPECT_EQ(facts[2], "outputs 0");
    EXPECT_EQ(facts[3], "inputs 0");
    EXPECT_EQ(facts[4], "name ''");
    EXPECT_EQ(facts[5], "output null");
    EXPECT_EQ(facts[6], "input null");
    EXPECT_EQ(facts[7], "virtual null");
    EXPECT_EQ(facts[8], "link refused");
    EXPECT_EQ(printed, "") << "the libraries spoke";
}

} // namespace
} // namespace boardload
