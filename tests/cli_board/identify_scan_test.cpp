// `tonquill identify --scan` on the system's MIDI (the test JACK server on the host, the ALSA
// sequencer in the test VM): two simulated boards, one of them on ports whose name passes no
// preference test, beside a through port and a device on which nothing answers. In the VM the
// board on the first USB serial adapter answers too.

#include "boardload/protocol.h"
#include "platform/midi_rtmidi.h"
#include "platform/serial_posix.h"
#include "tests/cli_board/process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

// Counts the identity requests a device is sent.
class RequestCounter final : public boardload::MidiInputSink {
public:
    void onShortMessage(std::uint32_t) override {}
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        if (std::equal(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end(), bytes,
                       bytes + count)) {
            ++requests;
        }
    }
    std::atomic<int> requests{0};
};

// A device of the test's own: an output and an input under a client each, with one port name.
struct TestDevice {
    TestDevice(platform::RtMidiSystem& midi, const std::string& name)
        : heard(midi.openVirtualInput(name + " in", name, counter)),
          said(midi.openVirtualOutput(name + " out", name)) {}
    RequestCounter counter;
    std::unique_ptr<boardload::MidiInputPort> heard;
    std::unique_ptr<boardload::MidiOutputPort> said;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class IdentifyScan : public ::testing::Test {
protected:
    // The index at which the system lists the device whose name begins so.
    static unsigned indexOf(const std::vector<std::string>& names, const std::string& start) {
        const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return name.rfind(start, 0) == 0;
        });
        EXPECT_NE(found, names.end()) << start;
        return static_cast<unsigned>(found - names.begin());
    }

    struct Board {
        std::string portName;
        std::string description;
        int model;
        const char* version;
    };
    static constexpr const char* UsbName = "Tonquill Sim USB";
    // No "USB", "-DK", "-SDK", "-EK" or "VMK31": the name passes no preference test of the
    // window's automatic choice.
    static constexpr const char* DeskName = "Studio Desk";

    const std::vector<Board> boards = {
        {UsbName, "Tonquill Q6S Firmware version= 1.05 (0x312E3035)", 7, "1.05"},
        {DeskName, "Tonquill Q6S Plus Firmware version= 2.01 (0x322E3031)", 8, "2.01"},
    };

    void startBoards() {
        usbBoard = std::make_unique<Process>(tonquill({"sim", "--midi", UsbName}));
        deskBoard = std::make_unique<Process>(
            tonquill({"sim", "--midi", DeskName, "--model", "8", "--version", "2.01"}));
        for (Process* board : {usbBoard.get(), deskBoard.get()}) {
            ASSERT_NE(board->waitForLine("MIDI ports: ", std::chrono::seconds(20)), "")
                << board->finish(std::chrono::seconds(1)).err;
        }
    }

    // A board killed outright would leave its MIDI clients to the JACK server, which may then
    // refuse the next test's clients while it finds them gone.
    void TearDown() override {
        for (std::unique_ptr<Process>* board : {&usbBoard, &deskBoard}) {
            if (*board) {
                stop(*board);
            }
        }
    }

    // What a board logged until it stopped.
    static std::string stop(std::unique_ptr<Process>& board) {
        board->signal(SIGINT);
        const std::string log = board->finish(std::chrono::seconds(20)).out;
        board.reset();
        return log;
    }

    // How many identity requests a board was sent, once it has been stopped.
    static long requestsLogged(std::unique_ptr<Process>& board) {
        const std::string log = stop(board);
        long count = 0;
        for (std::size_t at = log.find("identity request ->"); at != std::string::npos;
             at = log.find("identity request ->", at + 1)) {
            ++count;
        }
        return count;
    }

    // The VM's first USB serial adapter has a board on its far end; the host's ports have none.
    static bool serialBoardHere() {
        return platform::RtMidiSystem().backend() == platform::RtMidiSystem::Backend::Alsa &&
               std::filesystem::exists("/dev/ttyUSB0");
    }

    platform::RtMidiSystem midi{"Scan Test"};
    TestDevice through{midi, "Midi Through Port-0"};
    TestDevice quiet{midi, "Quiet Box"};
    std::unique_ptr<Process> usbBoard;
    std::unique_ptr<Process> deskBoard;
};

TEST_F(IdentifyScan, ListsEveryBoardWithItsDevicesAndTriesOnlyPairsOfOneDevice) {
    ASSERT_NE(through.heard, nullptr);
    ASSERT_NE(quiet.said, nullptr);
    startBoards();
    const Finished run = tonquill::testing::run(tonquill({"identify", "--scan"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

    std::vector<std::string> outputs(midi.outputCount());
    std::vector<std::string> inputs(midi.inputCount());
    for (unsigned i = 0; i < outputs.size(); ++i) {
        outputs[i] = midi.outputName(i);
    }
    for (unsigned i = 0; i < inputs.size(); ++i) {
        inputs[i] = midi.inputName(i);
    }
    // In the order of the outputs, then the serial ports.
    std::map<unsigned, std::string> byOutput;
    for (const Board& board : boards) {
        const unsigned output = indexOf(outputs, board.portName + " in:" + board.portName);
        const unsigned input = indexOf(inputs, board.portName + " out:" + board.portName);
        byOutput[output] = "MIDI output " + std::to_string(output) + " \"" + outputs[output] +
                           "\", input " + std::to_string(input) + " \"" + inputs[input] +
                           "\": " + board.description;
    }
    std::vector<std::string> expected;
    for (const auto& [output, line] : byOutput) {
        expected.push_back(line);
    }
    if (serialBoardHere()) {
        expected.push_back("COM1 /dev/ttyUSB0: " + boards.front().description);
    }
    EXPECT_EQ(linesOf(run.out), expected) << run.err;

    // Once each on its own pair; a pair of two devices would have sent one more.
    EXPECT_EQ(quiet.counter.requests, 1);
    EXPECT_EQ(through.counter.requests, 0);
    EXPECT_EQ(requestsLogged(usbBoard), 1);
    EXPECT_EQ(requestsLogged(deskBoard), 1);
}

TEST_F(IdentifyScan, JsonIsAnObjectPerBoardAndLine) {
    startBoards();
    const Finished run = tonquill::testing::run(tonquill({"identify", "--scan", "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), boards.size() + (serialBoardHere() ? 1 : 0)) << run.out;
    std::vector<QJsonObject> found;
    for (const std::string& text : lines) {
        QJsonParseError error{};
        const QJsonDocument line = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
        ASSERT_TRUE(line.isObject()) << text;
        found.push_back(line.object());
    }
    const auto member = [](const QJsonObject& object, const char* side, const char* key) {
        return object.value(side).toObject().value(key);
    };
    const auto nameOf = [&](const QJsonObject& object, const char* side) {
        return member(object, side, "name").toString().toStdString();
    };
    for (const Board& board : boards) {
        const std::string port = board.portName;
        const auto object = std::find_if(found.begin(), found.end(), [&](const QJsonObject& o) {
            return nameOf(o, "midiOutput").rfind(port + " in:" + port, 0) == 0;
        });
        ASSERT_NE(object, found.end()) << port << "\n" << run.out;
        EXPECT_EQ(nameOf(*object, "midiInput").rfind(port + " out:" + port, 0), 0u) << run.out;
        EXPECT_GE(member(*object, "midiOutput", "index").toInt(-1), 0) << run.out;
        EXPECT_GE(member(*object, "midiInput", "index").toInt(-1), 0) << run.out;
        EXPECT_TRUE(object->value("serialPort").isNull()) << run.out;
        EXPECT_EQ(object->value("model").toInt(), board.model) << run.out;
        EXPECT_EQ(object->value("version").toString().toStdString(), board.version) << run.out;
        std::string description = object->value("description").toString().toStdString();
        std::replace(description.begin(), description.end(), '\n', ' ');
        EXPECT_EQ(description, board.description) << run.out;
    }
}

TEST_F(IdentifyScan, ADeviceThatCannotBeOpenedIsReportedAndSkipped) {
    // The machine's last serial port, held as another program holding it would. Another
    // program (a second test run, say) may hold it already: that serves as well.
    const std::vector<std::string> ports = platform::discoverSerialDevices();
    if (ports.empty()) {
        GTEST_SKIP() << "this machine has no serial port";
    }
    const int held = ::open(ports.back().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_TRUE(held >= 0 || errno == EBUSY) << ports.back();
    if (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) != 0) {
        ASSERT_EQ(errno, EWOULDBLOCK) << ports.back();
    }
    startBoards();
    const Finished run = tonquill::testing::run(tonquill({"identify", "--scan"}));
    if (held >= 0) {
        ::close(held);
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("tonquill: COM" + std::to_string(ports.size()) + " " + ports.back() +
                           ": cannot be opened.\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(linesOf(run.out).size(), boards.size() + (serialBoardHere() ? 1 : 0)) << run.out;
}

TEST_F(IdentifyScan, WithoutABoardTheExitCodeIsNoBoard) {
    if (serialBoardHere()) {
        GTEST_SKIP() << "the board on the VM's serial adapter answers";
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"identify", "--scan"}, {"identify", "--scan", "--json"}}) {
        const Finished run = tonquill::testing::run(tonquill(args));
        EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("tonquill: No board answered on the "), std::string::npos)
            << run.err;
    }
    EXPECT_EQ(quiet.counter.requests, 2);
    EXPECT_EQ(through.counter.requests, 0);
}

} // namespace
