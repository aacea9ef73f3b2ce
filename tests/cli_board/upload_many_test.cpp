// `tonquill upload` to several boards at once, through the real executable: with --all the
// boards a scan finds on the system's MIDI (the test JACK server on the host, the ALSA sequencer
// in the test VM, where a board behind a virtual raw MIDI device and the boards on its USB serial
// adapters answer too), one of them in a NACK storm and one silent after its tenth packet; by
// hand two boards on pseudo-terminals. Each
// board must be sent what a single upload sends it, the failing ones must not stop the others,
// and Ctrl-C must stop every transfer.

#include "platform/midi_rtmidi.h"
#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <regex>

namespace {

using tonquill::testing::Finished;
using tonquill::testing::linesOf;
using tonquill::testing::Process;
using tonquill::testing::tonquill;

// What a board was sent, as its log tells it without the times: "identity request -> ...",
// "erase ...", "packet 7 at 0x00080300, 128 words -> ACK".
std::vector<std::string> messagesLogged(const std::string& log) {
    static const std::regex timed(R"(^ +[0-9]+\.[0-9]+  (.*)$)");
    std::vector<std::string> messages;
    for (const std::string& line : linesOf(log)) {
        std::smatch match;
        if (std::regex_match(line, match, timed)) {
            // The erasure's time is the board's own pace, not what it was sent.
            messages.push_back(std::regex_replace(match[1].str(), std::regex(" in [0-9]+ ms"), ""));
        }
    }
    return messages;
}

// A simulated board in a process of its own, stopped at the end.
struct SimBoard {
    explicit SimBoard(std::vector<std::string> options) {
        options.insert(options.begin(), "sim");
        process = std::make_unique<Process>(tonquill(options));
    }
    // Waits until it is there: its ports, or its pseudo-terminal's path.
    std::string ready(const char* announcement) {
        const std::string line = process->waitForLine(announcement, std::chrono::seconds(20));
        return line.empty() ? line
                            : line.substr(line.find(announcement) + std::strlen(announcement));
    }
    // A board killed outright would leave its MIDI clients to the JACK server, which may then
    // refuse the next test's clients while it finds them gone.
    std::string stop() {
        if (!process) {
            return log;
        }
        process->signal(SIGINT);
        log = process->finish(std::chrono::seconds(20)).out;
        process.reset();
        return log;
    }
    ~SimBoard() { stop(); }

    std::unique_ptr<Process> process;
    std::string log;
};

class UploadMany : public ::testing::Test {
protected:
    UploadMany() {
        std::filesystem::create_directories(folder);
        // 0x800 words: sixteen packets of 128, the tenth well inside.
        writeBank(0x1000);
    }
    ~UploadMany() override { std::filesystem::remove_all(folder); }

    // A bank for 0x80000 of that many bytes.
    void writeBank(std::size_t size) const {
        boardload::testing::Bytes bytes = boardload::testing::bankFile(0x80000);
        bytes.resize(size, 0x5A);
        std::ofstream(bank, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // The boards on pseudo-terminals, by their paths.
    std::vector<std::string> serialBoards(std::size_t count) {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < count; ++i) {
            boards.push_back(std::make_unique<SimBoard>(std::vector<std::string>{"--serial"}));
            paths.push_back(boards.back()->ready("serial port: "));
        }
        return paths;
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tq-many-" + std::to_string(::getpid()));
    const std::string bank = (folder / "bank.TQB").string();
    std::vector<std::unique_ptr<SimBoard>> boards;
};

// The result lines at the end of the output, by board name.
std::map<std::string, std::string> resultLines(const std::string& out, std::size_t boards) {
    const std::vector<std::string> lines = linesOf(out);
    std::map<std::string, std::string> results;
    // The count is the last line; the board's lines come before it.
    for (std::size_t i = lines.size() - 1 - boards; i + 1 < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(": ");
        results[lines[i].substr(0, colon)] = lines[i].substr(colon + 2);
    }
    return results;
}

TEST_F(UploadMany, BoardsNamedByHandAreEachSentWhatASingleUploadSends) {
    const std::vector<std::string> paths = serialBoards(2);
    ASSERT_NE(paths[0], "");
    ASSERT_NE(paths[1], "");
    const Finished both = tonquill::testing::run(
        tonquill({"upload", bank, "--yes", "--serial", paths[0], "--serial", paths[1]}));
    EXPECT_EQ(both.exitCode, 0) << both.out << both.err;
    EXPECT_EQ(linesOf(both.out).back(), "2 boards updated") << both.out;
    const std::map<std::string, std::string> results = resultLines(both.out, 2);
    for (const std::string& path : paths) {
        ASSERT_TRUE(results.contains(path)) << both.out;
        EXPECT_EQ(results.at(path).rfind("0x800 words written into memory", 0), 0u) << both.out;
        // Every line of the board's own comes after its name.
        EXPECT_NE(both.out.find(path + ": Requesting Target IDs\n"), std::string::npos) << both.out;
    }
    const std::vector<std::string> sentInBatch = messagesLogged(boards[0]->stop());

    boards.clear();
    const std::vector<std::string> alone = serialBoards(1);
    const Finished single =
        tonquill::testing::run(tonquill({"upload", bank, "--yes", "--serial", alone[0]}));
    EXPECT_EQ(single.exitCode, 0) << single.err;
    EXPECT_EQ(sentInBatch, messagesLogged(boards[0]->stop()));
    EXPECT_FALSE(sentInBatch.empty());
}

TEST_F(UploadMany, CtrlCStopsEveryTransferWithItsAbortLine) {
    const std::vector<std::string> paths = serialBoards(2);
    // Long enough to be under way on both when the signal comes.
    writeBank(0x200000);
    Process upload(tonquill({"upload", bank, "--yes", "--serial", paths[0], "--serial", paths[1]}));
    for (const std::unique_ptr<SimBoard>& board : boards) {
        ASSERT_NE(board->process->waitForLine("packet 2 at ", std::chrono::seconds(30)), "");
    }
    upload.signal(SIGINT);
    const Finished stopped = upload.finish(std::chrono::seconds(30));
    EXPECT_EQ(stopped.exitCode, 6) << stopped.out << stopped.err;
    for (const std::string& path : paths) {
        EXPECT_NE(stopped.err.find(path + ":   -> OK (Ctrl-C)"), std::string::npos) << stopped.err;
        EXPECT_NE(stopped.out.find(path + ": Update aborted by user: "), std::string::npos)
            << stopped.out;
    }
    EXPECT_EQ(linesOf(stopped.out).back(), "0 boards updated, 2 failed") << stopped.out;
}

class UploadAll : public UploadMany {
protected:
    // The boards on the VM's USB serial adapters, which a scan finds beside the MIDI ones (the
    // first adapter's, and the third's while it is there); the host's ports have none.
    static std::size_t serialBoardsThere() {
        if (!onAlsa()) {
            return 0;
        }
        return static_cast<std::size_t>(std::filesystem::exists("/dev/ttyUSB0")) +
               static_cast<std::size_t>(std::filesystem::exists("/dev/ttyUSB2"));
    }
    static bool onAlsa() {
        return platform::RtMidiSystem().backend() == platform::RtMidiSystem::Backend::Alsa;
    }
    // In the VM a board behind the first virtual raw MIDI device too, as behind a USB MIDI
    // interface; its sequencer client is "Virtual Raw MIDI 0-0".
    static bool rawMidiThere() { return onAlsa() && std::filesystem::exists("/dev/snd/midiC0D0"); }
    // The boards that take the bank beside "Batch One USB".
    static std::size_t otherGoodBoards() {
        return serialBoardsThere() + static_cast<std::size_t>(rawMidiThere());
    }

    void startMidiBoards() {
        const std::vector<std::vector<std::string>> options = {
            {"--midi", "Batch One USB"},
            {"--midi", "Batch Two USB", "--nack-every"},
            {"--midi", "Batch Three USB", "--silent-packet", "10"},
        };
        for (const std::vector<std::string>& board : options) {
            boards.push_back(std::make_unique<SimBoard>(board));
        }
        for (const std::unique_ptr<SimBoard>& board : boards) {
            ASSERT_NE(board->ready("MIDI ports: "), "");
        }
        if (rawMidiThere()) {
            boards.push_back(
                std::make_unique<SimBoard>(std::vector<std::string>{"--rawmidi", "hw:0,0"}));
            ASSERT_NE(boards.back()->ready("raw MIDI device: "), "");
        }
    }
};

TEST_F(UploadAll, EveryBoardFoundIsWrittenAndTheFailuresSayWhy) {
    startMidiBoards();
    const std::size_t others = otherGoodBoards();
    const Finished run = tonquill::testing::run(tonquill({"upload", bank, "--all", "--yes"}));
    // The NACK storm and the silent board fail their transfers, the first in order gives the
    // code; the good boards are written all the same.
    EXPECT_EQ(run.exitCode, 5) << run.out << run.err;
    EXPECT_EQ(linesOf(run.out).back(), std::to_string(1 + others) +
                                           (others == 0 ? " board" : " boards") +
                                           " updated, 2 failed")
        << run.out;
    const std::map<std::string, std::string> results = resultLines(run.out, 3 + others);
    const auto resultOf = [&](const std::string& start) {
        const auto found = std::find_if(results.begin(), results.end(), [&](const auto& entry) {
            return entry.first.rfind(start, 0) == 0;
        });
        return found == results.end() ? std::string() : found->second;
    };
    EXPECT_EQ(resultOf("Batch One USB").rfind("0x800 words written into memory", 0), 0u) << run.out;
    EXPECT_NE(resultOf("Batch Two USB").find("NACK received 21 consecutively !"), std::string::npos)
        << run.out;
    EXPECT_NE(resultOf("Batch Three USB").find("! Timeout encountered !"), std::string::npos)
        << run.out;
    EXPECT_NE(boards[0]->stop().find("packet 16 at 0x00080780"), std::string::npos);
    EXPECT_EQ(
        resultOf("/dev/ttyUSB0").rfind(serialBoardsThere() > 0 ? "0x800 words written" : "", 0), 0u)
        << run.out;
    EXPECT_EQ(
        resultOf("Virtual Raw MIDI 0-0").rfind(rawMidiThere() ? "0x800 words written" : "", 0), 0u)
        << run.out;
}

TEST_F(UploadAll, JsonGivesAnObjectForEachBoard) {
    startMidiBoards();
    const Finished run =
        tonquill::testing::run(tonquill({"upload", bank, "--all", "--yes", "--json"}));
    EXPECT_EQ(run.exitCode, 5) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 3 + otherGoodBoards()) << run.out;
    std::map<std::string, std::string> outcomes;
    for (const std::string& line : lines) {
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_FALSE(object.isEmpty()) << line;
        const std::string board = object.value("board").toString().toStdString();
        if (board.rfind("Virtual Raw MIDI", 0) == 0) {
            EXPECT_EQ(object.value("outcome").toString().toStdString(), "written") << line;
            continue;
        }
        if (board.rfind("/dev/", 0) == 0) {
            EXPECT_EQ(object.value("serialPort").toObject().value("path").toString().toStdString(),
                      board)
                << line;
            EXPECT_EQ(object.value("outcome").toString().toStdString(), "written") << line;
            continue;
        }
        EXPECT_TRUE(object.value("serialPort").isNull()) << line;
        EXPECT_GE(object.value("midiOutput").toObject().value("index").toInt(-1), 0) << line;
        outcomes[board.substr(0, 9)] = object.value("outcome").toString().toStdString();
    }
    EXPECT_EQ(outcomes["Batch One"], "written");
    EXPECT_EQ(outcomes["Batch Two"], "transfer_failed");
    EXPECT_EQ(outcomes["Batch Thr"], "transfer_failed");
    EXPECT_NE(run.err.find(" updated, 2 failed"), std::string::npos) << run.err;
}

TEST_F(UploadAll, ExpectWaitsForItsBoardsUntilTheTimeIsUp) {
    startMidiBoards();
    const std::size_t there = 3 + otherGoodBoards();
    const Finished run = tonquill::testing::run(tonquill(
        {"upload", bank, "--all", "--expect", std::to_string(there + 1), "--wait", "1", "--yes"}));
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_NE(run.err.find("tonquill: Only " + std::to_string(there) + " boards of " +
                           std::to_string(there + 1) + " answered."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(boards[0]->stop().find("erase"), std::string::npos) << "nothing was written";
}

} // namespace
