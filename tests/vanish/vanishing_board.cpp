/*
 * Runs a simulated board as a separate process and drives the loader against it, either through a
 * dialog on a scripted host or as a second command-line process. A board is killed between packets
 * by an action queued in the host's messages, or once the upload process prints its progress line.
 * The fixture's helpers then check the result text, the board's log and the exit code. A board has
 * to be ready before a loader looks for it.
 */
#include "tests/vanish/vanishing_board.h"

#include "boardload/protocol.h"

#include <csignal>
#include <gmock/gmock.h>
#include <regex>

namespace vanish {

namespace {

// The serial link passes no name; the terminal's path is only known from the line the process
// prints.
std::vector<std::string> simArguments(BoardProcess::Link link, std::vector<std::string> options) {
    std::vector<std::string> arguments = {"sim"};
    switch (link) {
    case BoardProcess::Link::Midi:
        arguments.insert(arguments.end(), {"--midi", BoardPortName});
        break;
    case BoardProcess::Link::RawMidi:
        arguments.insert(arguments.end(), {"--rawmidi", BoardRawMidiDevice});
        break;
    case BoardProcess::Link::Serial:
        arguments.emplace_back("--serial");
        break;
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    return tonquill::testing::tonquill(arguments);
}

} // namespace

BoardProcess::BoardProcess(Link link, std::vector<std::string> options)
    : process(simArguments(link, std::move(options))) {
    const char* announcement = link == Link::Midi      ? "MIDI ports: "
                               : link == Link::RawMidi ? "raw MIDI device: "
                                                       : "serial port: ";
    // A timeout gives an empty line and leaves `up` false without throwing, so callers check
    // ready() first.
    const std::string line = process.waitForLine(announcement, std::chrono::seconds(20));
    up = !line.empty();
    if (up && link == Link::Serial) {
        path = line.substr(line.find(announcement) + std::string(announcement).size());
    }
}

std::string BoardProcess::vanish() {
    // SIGKILL cannot be caught, so the process gets no chance to say goodbye or tidy up.
    process.signal(SIGKILL);
    return process.finish(std::chrono::seconds(20)).out;
}

Bytes longPlainFile() {
    // 0x20000 bytes are 0x10000 words of two bytes.
    Bytes bytes = boardload::testing::plainData(0x20000);
    bytes[0] = 0x11; // neither a firmware image, a preset, a bank nor a tag table
    return bytes;
}

RealLoader::RealLoader(boardload::MidiSystem& midi, boardload::SerialSystem& serial) {
    // The dialog is declared last in the class, so it is destroyed before the clock, host and file
    // store it was given.
    dialog = std::make_unique<boardload::LoaderDialog>(
        boardload::LinkSystems{midi, serial, clock, &scripted}, files);
    scripted.open(*dialog);
}

std::string RealLoader::upload(const std::string& path, const std::string& destination,
                               std::uint32_t packetSize, unsigned vanishAfterPackets,
                               std::function<void()> vanish) {
    scripted.drop({path});
    scripted.type(boardload::IdDestinationField, destination);
    dialog->session().SetDataPacketSize(packetSize);
    // The queue must be filled before the click, which runs the whole upload. With 5, the empty
    // messages go after the erase and packets 1 to 4, and the sixth runs `vanish` after packet 5.
    if (vanishAfterPackets != 0) {
        // One message is taken after the erase answer, then one after each accepted packet.
        for (unsigned i = 0; i < vanishAfterPackets; ++i) {
            scripted.queueMessage(boardload::PendingMessage::Other);
        }
        scripted.queueMessage(boardload::PendingMessage::Other, std::move(vanish));
    }
    scripted.click(boardload::IdUpdateButton);
    return scripted.controlText(boardload::IdStatusBox);
}

void RealLoader::refresh() {
    scripted.click(boardload::IdRefreshButton);
}

std::string VanishTest::uploadWhileTheBoardVanishes(RealLoader& loader, BoardProcess& board) {
    std::string boardLog;
    const std::string result =
        loader.upload(longFile, "0x100000", 16, 5, [&] { boardLog = board.vanish(); });
    // Addresses count words: five packets of 16 make 0x50, so the sixth would cover 0x100050 to
    // 0x10005F.
    EXPECT_TRUE(matchesWithElapsed(
        result, "{0x50 words Elapsed time %T (erased %T)}\n! Timeout encountered ! (@ [0x100050 "
                "- 0x10005F[ )"))
        << result;
    EXPECT_THAT(boardLog, ::testing::HasSubstr("packet 5 at 0x00100040, 16 words -> ACK"));
    EXPECT_FALSE(loader.window().session().link.isOpen());
    EXPECT_TRUE(loader.host().isControlEnabled(boardload::IdUpdateButton));
    EXPECT_FALSE(loader.host().isControlShown(boardload::IdProgressBar));
    return boardLog;
}

void VanishTest::expectTheBoardFoundAgain(
    RealLoader& loader, const std::function<std::unique_ptr<BoardProcess>()>& comeBack) {
    loader.refresh();
    EXPECT_FALSE(loader.window().session().link.isOpen());
    std::unique_ptr<BoardProcess> board = comeBack();
    ASSERT_TRUE(board->ready());
    loader.refresh();
    EXPECT_THAT(loader.window().session().boardInfoText,
                ::testing::HasSubstr("Firmware version= 2.01"));
    // 0x3A words are three packets of 16 and one of 10, which starts at 0x70030.
    EXPECT_TRUE(matchesWithElapsed(loader.upload(preset, "0x70000", 16),
                                   "0x3A words written into memory %T (erased %T)"));
    EXPECT_THAT(board->vanish(), ::testing::HasSubstr("packet 4 at 0x00070030, 10 words -> ACK"));
}

void VanishTest::expectUploadFailsWithFive(BoardProcess& board,
                                           const std::vector<std::string>& link,
                                           const std::string& packetSize) {
    std::vector<std::string> arguments = {"upload",   longFile,        "--address",
                                          "0x100000", "--packet-size", packetSize};
    arguments.insert(arguments.end(), link.begin(), link.end());
    tonquill::testing::Process upload(tonquill::testing::tonquill(arguments));
    ASSERT_NE(upload.waitForLine("downloading into memory ...  (0x", std::chrono::seconds(30)), "");
    board.vanish();
    const tonquill::testing::Finished failed = upload.finish(std::chrono::seconds(60));
    EXPECT_FALSE(failed.timedOut);
    // -1 without the deadline: ended by a signal, a crash.
    EXPECT_EQ(failed.exitCode, 5) << failed.out << failed.err;
    // The kill lands on no fixed packet, so the text stops at "0x10", which every address from
    // 0x100000 to 0x10FFFF shares.
    EXPECT_THAT(failed.out, ::testing::HasSubstr("\n! Timeout encountered ! (@ [0x10"));
}

// Builds a regular expression that must match the whole text: "(erased %T)" gets escaped
// parentheses around the two elapsed forms, and the extra step skips the "T".
bool matchesWithElapsed(const std::string& text, const std::string& pattern) {
    std::string expression;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%T") == 0) {
            expression += "(in less than 1 second|in [0-9]+ s)";
            ++i;
        } else if (std::string("\\^$.|?*+()[]{}").find(pattern[i]) != std::string::npos) {
            expression += std::string("\\") + pattern[i];
        } else {
            expression += pattern[i];
        }
    }
    return std::regex_match(text, std::regex(expression));
}

} // namespace vanish
