// `tonquill identify --scan` on the system's MIDI (the test JACK server on the host, the ALSA
// sequencer in the test VM): three simulated boards at once, one on ports whose name passes no
// preference test and one on a client and port name for each side, as a board emulator or a
// MIDI bridge shows them, which the device naming rule does not pair; beside them a through
// port, a loopback under another name that echoes the request, and a device on which nothing
// answers. In the VM the board on the first USB serial adapter answers too.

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
#include <jack/jack.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace {

using tonquill::testing::Finished;
using tonquill::testing::linesOf;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

// Counts the identity requests a device is sent; a loopback sends back what it hears.
class RequestCounter final : public boardload::MidiInputSink {
public:
    void onShortMessage(std::uint32_t) override {}
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override {
        if (std::equal(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end(), bytes,
                       bytes + count)) {
            ++requests;
        }
        if (echo != nullptr) {
            echo->sendLong(bytes, count);
        }
    }
    std::atomic<int> requests{0};
    boardload::MidiOutputPort* echo = nullptr;
};

enum class Echo { No, Yes };

// A device of the test's own: an output and an input under a client each, with one port name.
struct TestDevice {
    TestDevice(platform::RtMidiSystem& midi, const std::string& name, Echo echo = Echo::No)
        : said(midi.openVirtualOutput(name + " out", name)) {
        counter.echo = echo == Echo::Yes ? said.get() : nullptr;
        heard = midi.openVirtualInput(name + " in", name, counter);
    }
    ~TestDevice() { heard.reset(); }
    RequestCounter counter;
    std::unique_ptr<boardload::MidiOutputPort> said;
    std::unique_ptr<boardload::MidiInputPort> heard;
};

// A JACK client with an input and an output port that never takes part in the server's cycle:
// its ports are listed, and no connection to them is made.
class DeadJackDevice {
public:
    explicit DeadJackDevice(const char* name) {
        jack_status_t status{};
        client = jack_client_open(name, JackNoStartServer, &status);
        if (client != nullptr) {
            jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        }
    }
    ~DeadJackDevice() {
        if (client != nullptr) {
            jack_client_close(client);
        }
    }
    DeadJackDevice(const DeadJackDevice&) = delete;
    DeadJackDevice& operator=(const DeadJackDevice&) = delete;
    bool made() const { return client != nullptr; }

private:
    jack_client_t* client = nullptr;
};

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
        std::vector<std::string> sim; // the options of its `tonquill sim`
        // How the loader's lists name its ports (their start: ALSA adds the numbers).
        std::string output;
        std::string input;
        // Whether the device naming rule takes the two for one device.
        bool namesPair;
        std::string description;
        int model;
        const char* version;
    };
    // No "USB", "-DK", "-SDK", "-EK" or "VMK31": the name passes no preference test of the
    // window's automatic choice.
    static constexpr const char* DeskName = "Studio Desk";

    const std::vector<Board> boards = {
        {{"--midi", "Tonquill Sim USB"},
         "Tonquill Sim USB in:Tonquill Sim USB",
         "Tonquill Sim USB out:Tonquill Sim USB",
         true,
         "Tonquill Q6S Firmware version= 1.05 (0x312E3035)",
         7,
         "1.05"},
        {{"--midi", DeskName, "--model", "8", "--version", "2.01"},
         "Studio Desk in:Studio Desk",
         "Studio Desk out:Studio Desk",
         true,
         "Tonquill Q6S Plus Firmware version= 2.01 (0x322E3031)",
         8,
         "2.01"},
        {{"--midi-receive", "Bridge_rx:midi_in", "--midi-send", "Bridge_tx:midi_out", "--model",
          "2", "--version", "3.10"},
         "Bridge_rx:midi_in",
         "Bridge_tx:midi_out",
         false,
         "Tonquill Q4 Plus Firmware version= 3.10 (0x332E3130)",
         2,
         "3.10"},
    };

    void startBoards() {
        for (const Board& board : boards) {
            std::vector<std::string> arguments = board.sim;
            arguments.insert(arguments.begin(), "sim");
            sims.push_back(std::make_unique<Process>(tonquill(arguments)));
        }
        for (const std::unique_ptr<Process>& sim : sims) {
            ASSERT_NE(sim->waitForLine("MIDI ports: ", std::chrono::seconds(20)), "")
                << sim->finish(std::chrono::seconds(1)).err;
        }
    }

    // A board killed outright would leave its MIDI clients to the JACK server, which may then
    // refuse the next test's clients while it finds them gone.
    void TearDown() override {
        for (std::unique_ptr<Process>& sim : sims) {
            if (sim) {
                stop(sim);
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

    // The boards on the VM's USB serial adapters, by device: the first adapter's, and the
    // third's while it is there (the browser tests take it away); the host's ports have none.
    static std::map<std::string, std::string> serialBoards() {
        std::map<std::string, std::string> lines;
        if (platform::RtMidiSystem().backend() != platform::RtMidiSystem::Backend::Alsa) {
            return lines;
        }
        const std::pair<const char*, const char*> vmBoards[] = {
            {"/dev/ttyUSB0", "COM1 /dev/ttyUSB0: Tonquill Q6S Firmware version= 1.05 (0x312E3035)"},
            {"/dev/ttyUSB2",
             "COM3 /dev/ttyUSB2: Tonquill Q6S Firmware version= 1.99 (0x312E3939)"}};
        for (const auto& [device, line] : vmBoards) {
            if (std::filesystem::exists(device)) {
                lines[device] = line;
            }
        }
        return lines;
    }

    // The lines of the boards in the order the scan tries their outputs: those the naming rule
    // pairs with an input first.
    std::vector<std::string> expectedLines() {
        const std::vector<std::string> outputs = outputNames();
        const std::vector<std::string> inputs = inputNames();
        std::map<std::pair<bool, unsigned>, std::string> byOrder;
        for (const Board& board : boards) {
            const unsigned output = indexOf(outputs, board.output);
            const unsigned input = indexOf(inputs, board.input);
            byOrder[{!board.namesPair, output}] =
                "MIDI output " + std::to_string(output) + " \"" + outputs[output] + "\", input " +
                std::to_string(input) + " \"" + inputs[input] + "\": " + board.description;
        }
        std::vector<std::string> lines;
        for (const auto& [order, line] : byOrder) {
            lines.push_back(line);
        }
        for (const auto& [device, line] : serialBoards()) {
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> outputNames() {
        std::vector<std::string> names(midi.outputCount());
        for (unsigned i = 0; i < names.size(); ++i) {
            names[i] = midi.outputName(i);
        }
        return names;
    }
    std::vector<std::string> inputNames() {
        std::vector<std::string> names(midi.inputCount());
        for (unsigned i = 0; i < names.size(); ++i) {
            names[i] = midi.inputName(i);
        }
        return names;
    }

    platform::RtMidiSystem midi{"Scan Test"};
    // Left out on both sides: it would echo the request.
    TestDevice through{midi, "Midi Through Port-0", Echo::Yes};
    TestDevice quiet{midi, "Quiet Box"};
    // A loopback that the name does not tell: its echo of the request is no answer.
    TestDevice loop{midi, "Loop Box", Echo::Yes};
    std::vector<std::unique_ptr<Process>> sims;
};

TEST_F(IdentifyScan, ListsEveryBoardWithTheInputItAnsweredOnAndTriesEachOutputOnce) {
    ASSERT_NE(through.heard, nullptr);
    ASSERT_NE(quiet.said, nullptr);
    ASSERT_NE(loop.heard, nullptr);
    startBoards();
    const Finished run = tonquill::testing::run(tonquill({"identify", "--scan"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(linesOf(run.out), expectedLines()) << run.err;

    // Once on each output but the through port's; every board heard its own only.
    EXPECT_EQ(quiet.counter.requests, 1);
    EXPECT_EQ(loop.counter.requests, 1);
    EXPECT_EQ(through.counter.requests, 0);
    for (std::unique_ptr<Process>& sim : sims) {
        EXPECT_EQ(requestsLogged(sim), 1);
    }
}

TEST_F(IdentifyScan, JsonIsAnObjectPerBoardAndLine) {
    startBoards();
    const Finished run = tonquill::testing::run(tonquill({"identify", "--scan", "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), boards.size() + serialBoards().size()) << run.out;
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
        const auto object = std::find_if(found.begin(), found.end(), [&](const QJsonObject& o) {
            return nameOf(o, "midiOutput").rfind(board.output, 0) == 0;
        });
        ASSERT_NE(object, found.end()) << board.output << "\n" << run.out;
        EXPECT_EQ(nameOf(*object, "midiInput").rfind(board.input, 0), 0u) << run.out;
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
    EXPECT_EQ(linesOf(run.out).size(),
              boards.size() + serialBoards().size() - serialBoards().count(ports.back()))
        << run.out;
}

// On JACK: the ports of a client that never joins the server's cycle take no connection.
TEST_F(IdentifyScan, AMidiDeviceThatCannotBeOpenedIsReportedAndTheOthersAreScanned) {
    if (midi.backend() != platform::RtMidiSystem::Backend::Jack) {
        GTEST_SKIP() << "needs JACK, whose inactive clients' ports cannot be connected";
    }
    const DeadJackDevice dead("Dead Box");
    ASSERT_TRUE(dead.made());
    startBoards();
    const Finished run = tonquill::testing::run(tonquill({"identify", "--scan"}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(linesOf(run.out), expectedLines()) << run.err;
    const std::string input = std::to_string(indexOf(inputNames(), "Dead Box:out"));
    const std::string output = std::to_string(indexOf(outputNames(), "Dead Box:in"));
    // The machine's serial ports may be held by another program meanwhile: only the MIDI lines
    // are this case's.
    std::vector<std::string> midiLines;
    for (const std::string& line : linesOf(run.err)) {
        if (line.starts_with("tonquill: MIDI ")) {
            midiLines.push_back(line);
        }
    }
    EXPECT_EQ(midiLines,
              (std::vector<std::string>{
                  "tonquill: MIDI input " + input + " \"Dead Box:out\": cannot be opened.",
                  "tonquill: MIDI output " + output +
                      " \"Dead Box:in\": Fail to open device(s)!Might be already in use."}));
}

TEST_F(IdentifyScan, WithoutABoardTheExitCodeIsNoBoard) {
    if (!serialBoards().empty()) {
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
    EXPECT_EQ(loop.counter.requests, 2);
    EXPECT_EQ(through.counter.requests, 0);
}

} // namespace
