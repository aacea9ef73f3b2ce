// The board commands against the simulated board inside the tonquill process (--sim): what a
// user or a script sees on stdout and stderr, and the exit codes.

#include "boardload/text_format.h"
#include "testing/upload_files.h"
#include "tests/cli_board/process.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using boardload::testing::TempFolder;
using tonquill::testing::Finished;
using tonquill::testing::Process;
using tonquill::testing::ProcessOptions;
using tonquill::testing::tonquill;

// A sound bank of 8 KiB whose program table selects bank 5 for program 0.
boardload::testing::Bytes soundBank() {
    // Every offset below is in bytes and putU16 stores one 16-bit word at it. Growing the bank
    // comes first, so the buffer already reaches past the highest offset written, 802. The size
    // also fixes the numbers the tests expect: 8192 bytes are 4096 words, or 0x1000, which make 32
    // packets of 128 words.
    boardload::testing::Bytes bank = boardload::testing::bankFile(0, "0033");
    bank.resize(8192, 0);
    // Counted in words from byte 462, this is entry 1, and its value 16 is the index of the entry
    // the next line fills with 0xFFFF, at byte 494. The two lines have to change together.
    boardload::testing::putU16(bank, 464, 16);
    boardload::testing::putU16(bank, 462 + 2 * 16, 0xFFFF);
    // All 128 programs first get the value 401, then program 0 alone is changed to 400. The loop
    // has to run first, or it would overwrite that one entry.
    for (std::size_t i = 0; i < 128; ++i) {
        boardload::testing::putU16(bank, 498 + 2 * i, 401);
    }
    boardload::testing::putU16(bank, 498, 400);
    // Byte 800 is word 400 and byte 802 is word 401, the two values stored in the table above.
    // Program 0 therefore leads to 5, while the other 127 programs lead to 0xFFFF.
    boardload::testing::putU16(bank, 800, 5);
    boardload::testing::putU16(bank, 802, 0xFFFF);
    return bank;
}

// googletest builds a new fixture for each test, so each one works on files of its own.
class SimUpload : public ::testing::Test {
protected:
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // the initialisers below already write into this folder.
    TempFolder folder;
    std::string preset = folder.write("demo.TQP", boardload::testing::presetFile());
    std::string bank = folder.write("demo.TQB", soundBank());
    // Not a firmware image for this board (device 5 takes none), so it asks before writing.
    std::string firmware = folder.write("fw.bin", boardload::testing::firmwareImage("V2.00"));
};

TEST_F(SimUpload, PresetGoesToItsAddressWithProgressAndResultLines) {
    const Finished run = tonquill::testing::run(tonquill({"upload", preset, "--sim"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The hexadecimal number holds the same version as ASCII codes: 31 2E 30 35 spells 1.05.
    EXPECT_NE(run.out.find("Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)\n"),
              std::string::npos)
        << run.out;
    // 0x3A is 58 words, less than half of one 128-word packet, which is why the simulated board
    // reports 1 packet and 128 words held at the end.
    EXPECT_NE(run.out.find("Size: 0x3A words\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Wait Flash(s) to be erased ...\n"), std::string::npos);
    EXPECT_NE(run.out.find("downloading into memory ... (0x3A words)\n"), std::string::npos);
    // The address shown is the one just past the last word written: the preset starts at 0x70000,
    // and 0x70000 + 0x3A gives 0x7003A. The file's own length counts here, not the padded packet.
    EXPECT_NE(run.out.find("downloading into memory ...  (0x0007003A)   \n"), std::string::npos);
    EXPECT_NE(run.out.find("0x3A words written into memory in "), std::string::npos) << run.out;
    // The board takes whole packets of 128 words, the last one padded.
    EXPECT_EQ(run.err, "tonquill: simulated board: 1 packet accepted, 128 words held.\n");
}

TEST_F(SimUpload, ALiveProgressLineOnlyWhenStderrIsATerminal) {
    ProcessOptions terminal;
    // Only stderr becomes a terminal, and that alone has to bring out the live line. The preset
    // test above runs without it and compares stderr as a whole, so a stray progress line would
    // fail there.
    terminal.terminalErrors = true;
    const Finished run = tonquill::testing::run(tonquill({"upload", bank, "--sim"}), terminal);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Both ends of the transfer are looked for, the line before the first word and the one at
    // 100%, so a display that skips either end is noticed.
    EXPECT_NE(run.err.find("] 0x0 of 0x1000 words "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("] 0x1000 of 0x1000 words  100%  "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" words/s  "), std::string::npos) << run.err;
    // The line is taken off the terminal for every status line and at the end.
    EXPECT_NE(run.err.rfind("\r\033[K"), std::string::npos);
    // The code looked for above is a carriage return followed by the terminal sequence that erases
    // to the end of the line. The result line itself still goes to stdout, apart from the live
    // display.
    EXPECT_NE(run.out.find("0x1000 words written into memory"), std::string::npos) << run.out;
    // The bank's program table puts program 0 in bank 5.
    EXPECT_NE(run.err.find("simulated board: 32 packets accepted, 4096 words held; bank 5, "
                           "program 0 selected on 16 channels."),
              std::string::npos)
        << run.err;
}

TEST_F(SimUpload, JsonSummaryInsteadOfStatusLines) {
    const Finished run = tonquill::testing::run(tonquill({"upload", bank, "--sim", "--json"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // With --json a script parses stdout, so no status line may be mixed into it.
    EXPECT_EQ(run.out.find("downloading"), std::string::npos);
    // Calling rfind with position 0 can match only at the very start, so a result of 0 means that
    // the output begins with this text. The code 135 is 0x87 in decimal, and the line break inside
    // the description has to arrive escaped as a backslash and an n.
    EXPECT_EQ(run.out.rfind("{\"code\": 135, \"device\": 5, \"model\": 7, \"version\": \"1.05\", "
                            "\"description\": \"Tonquill Q6S\\nFirmware version= 1.05 "
                            "(0x312E3035)\", \"result\": \"0x1000 words written into memory",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("\"wordsWritten\": 4096, \"elapsedSeconds\": "), std::string::npos);
    // The closing brace and line break directly after the exit code pin it as the last field of
    // the object.
    EXPECT_NE(run.out.find("\"exitCode\": 0}\n"), std::string::npos);
    EXPECT_NE(run.out.find("\"outcome\": \"written\""), std::string::npos) << run.out;
}

TEST_F(SimUpload, IdentifyAndReboot) {
    Finished run = tonquill::testing::run(tonquill({"identify", "--sim"}));
    EXPECT_EQ(run.exitCode, 0);
    // Compared as a whole, so identify may print these two lines and nothing more.
    EXPECT_EQ(run.out, "Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)\n");

    run = tonquill::testing::run(tonquill({"reboot", "--sim"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Reboot request sent.\n"), std::string::npos);
    EXPECT_NE(run.err.find("; reboot requested."), std::string::npos) << run.err;
}

// Refusals of the file and address checks: the window's own box on stderr, exit code 4, nothing
// transferred.
struct Refusal {
    // Also becomes the last part of the test's name, so it has to be unique in the suite and may
    // hold only letters, digits and underscores, as googletest requires.
    const char* name;
    // Added after "upload <bank> --sim", a command that succeeds without them, so the refusal
    // comes from these options alone.
    std::vector<std::string> options;
    const char* boxLine;
};

// googletest finds this overload through the namespace of the type and prints the name in its
// reports, where it would otherwise dump the bytes of the struct. It has to stay in the same
// namespace as Refusal.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// SimUpload already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SimRefusal : public SimUpload, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SimRefusal, ShowsTheBoxAndExitsWithFour) {
    std::vector<std::string> arguments = {"upload", bank, "--sim"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const Finished run = tonquill::testing::run(tonquill(arguments));
    EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
    EXPECT_NE(run.err.find(GetParam().boxLine), std::string::npos) << run.err;
    // This status line belongs to the first exchange with the board. Its absence shows that the
    // check came before any contact.
    EXPECT_EQ(run.out.find("Requesting Target IDs"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, SimRefusal,
    ::testing::Values(
        Refusal{"BelowProtectedAddresses",
                {"--address", "0x1000"},
                "Operation canceled: Seems to be NOT a firmware file,\nbeen downloaded at "
                "address below 0x4000.\nOPERATION NOT ALLOWED !\n"},
        Refusal{"NotASectorStart",
                {"--address", "4100"},
                "Error - Destination Address: The address is not a valid Flash Sector boundary\n"},
        Refusal{"NotHexadecimal",
                {"--address", "0x4g00"},
                "Error: Destination address is not a valid hex number.\nCheck it !\n"},
        Refusal{"MemoryTypeFixedByTheBoard",
                {"--memory", "ram"},
                "The board fixes the memory type: - Flash -."}),
    [](const auto& param) { return std::string(param.param.name); });

// The flash ends at 0x200000: the 8 KiB bank fits from 0x1FF000 exactly, one word more does not
// and is refused before the board is asked anything.
TEST_F(SimUpload, AFileRunningPastTheFlashEndIsRefused) {
    // The flash has 0x200000 - 0x1ff000 = 0x1000 words left from this address, exactly the length
    // of the bank.
    Finished run =
        tonquill::testing::run(tonquill({"upload", bank, "--sim", "--address", "0x1ff000"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("0x1000 words written into memory"), std::string::npos) << run.out;

    boardload::testing::Bytes longer = soundBank();
    // The size counts bytes, so two more make 8194 bytes or 0x1001 words, the number the message
    // has to show.
    longer.resize(longer.size() + 2);
    const std::string path = folder.write("longer.TQB", longer);
    run = tonquill::testing::run(tonquill({"upload", path, "--sim", "--address", "0x1ff000"}));
    EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
    EXPECT_NE(run.err.find("Operation canceled: The file does not fit into the flash memory:\n"
                           "0x1001 words from 0x1ff000 would run past its end at 0x200000.\n"
                           "OPERATION NOT ALLOWED !\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Requesting Target IDs"), std::string::npos) << run.out;
}

// A file that cannot be read is refused before the board is asked anything, naming the file
// and the reason, on stderr and in the summary.
TEST_F(SimUpload, AFileThatCannotBeReadIsNamedWithTheReason) {
    const std::string pipe = folder.pathOf("pipe.TQB");
    // An assertion that ends the test, because without the pipe the third case would only repeat
    // the one of the missing file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {folder.pathOf("missing.TQB"), ": cannot open: No such file or directory"},
        {folder.pathOf(""), ": cannot read: Is a directory"},
        // Opening a pipe would wait for a writer that never comes.
        {pipe, ": cannot read: not a regular file"},
    };
    for (const auto& item : cases) {
        // The same text is expected behind "tonquill: " on stderr and inside the JSON string. It
        // is compared there without escaping, so the folder's path must not hold characters that
        // JSON escapes.
        const std::string why = item.path + item.line;
        Finished run = tonquill::testing::run(tonquill({"upload", item.path, "--sim"}));
        // Checked first because a command that opened the pipe would hang until the time limit,
        // and the exit code would then say little about the cause.
        EXPECT_FALSE(run.timedOut) << item.path;
        EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
        EXPECT_NE(run.err.find("tonquill: " + why + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Requesting Target IDs"), std::string::npos) << run.out;

        run = tonquill::testing::run(tonquill({"upload", item.path, "--sim", "--json"}));
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_NE(run.out.find("\"result\": \"" + why + "\""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"outcome\": \"refused\""), std::string::npos) << run.out;
    }
}

// The simulated board's code 0x87 announces packets of 128 words, which the Update takes over
// --packet-size, as the window takes them over the About dialog's field.
TEST_F(SimUpload, APacketSizeTheBoardOverridesIsToldWithTheReason) {
    const struct {
        const char* size;
        // Expected in front of the board's own line on stderr; empty when the size asked for is
        // the board's own and there is nothing to tell.
        std::string note;
    } cases[] = {
        {"2", "tonquill: --packet-size 2 is not used: the board takes packets of 128 words, as "
              "its code 0x87 announces.\n"},
        {"256", "tonquill: --packet-size 256 is not used: the board takes packets of 128 words, "
                "as its code 0x87 announces.\n"},
        {"128", ""},
    };
    for (const auto& c : cases) {
        const Finished run =
            tonquill::testing::run(tonquill({"upload", preset, "--sim", "--packet-size", c.size}));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Compared as a whole, so size 128 must produce no note. The packet count shows which size
        // was used: with packets of 2 words the preset's 58 words would take 29 packets, not 1.
        EXPECT_EQ(run.err,
                  c.note + "tonquill: simulated board: 1 packet accepted, 128 words held.\n");
    }
}

TEST_F(SimUpload, PacketSizeOutsideTheFieldsRangeIsAUsageError) {
    // 257 is one above 256, which the test before this one still accepts.
    const Finished run =
        tonquill::testing::run(tonquill({"upload", bank, "--sim", "--packet-size", "257"}));
    // A usage error ends with 1, apart from the 4 of a refused upload, and stdout stays empty
    // because nothing was started.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--packet-size"), std::string::npos);
    EXPECT_EQ(run.out, "");
}

// The firmware image at a nonzero address asks "Press OK to continue."; how it is answered.
struct Answering {
    const char* name;
    ProcessOptions options;
    std::vector<std::string> flags;
    // Also tells whether the upload may happen: 0 expects the written line on stdout, any other
    // value expects it to be missing.
    int exitCode;
    const char* answerLine; // on stderr; empty when the question was asked on the terminal
};

void PrintTo(const Answering& answering, std::ostream* out) {
    *out << answering.name;
}

class SimQuestion : public SimUpload, public ::testing::WithParamInterface<Answering> {};

TEST_P(SimQuestion, IsAnsweredAsTheCaseSays) {
    // A nonzero address is what raises the question for this firmware image. 0x4000 is also the
    // lowest one that the limit in the refusals above lets through.
    std::vector<std::string> arguments = {"upload", firmware, "--sim", "--address", "0x4000"};
    arguments.insert(arguments.end(), GetParam().flags.begin(), GetParam().flags.end());
    const Finished run = tonquill::testing::run(tonquill(arguments), GetParam().options);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out << run.err;
    EXPECT_NE(run.err.find("Warning: Seems to be a firmware file,\nbeen downloaded not at "
                           "address 0.\nPress OK to continue.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(GetParam().answerLine), std::string::npos) << run.err;
    const bool written = run.out.find("written into memory") != std::string::npos;
    EXPECT_EQ(written, GetParam().exitCode == 0) << run.out;
}

// The typed answers cover the whole word and the single letter in either case. An answer that fits
// neither choice repeats the prompt, so that case expects it twice in a row. The character \x04 is
// Ctrl-D, the end of input on a terminal, and counts as a cancel with exit code 4.
INSTANTIATE_TEST_SUITE_P(
    Answers, SimQuestion,
    ::testing::Values(Answering{"NoTerminalRefuses",
                                {},
                                {},
                                4,
                                "  -> Cancel (no terminal to ask on; --yes answers OK)\n"},
                      Answering{"YesGoesAhead", {}, {"--yes"}, 0, "  -> OK (--yes)\n"},
                      Answering{"TerminalOk", {{}, true, "ok\n"}, {}, 0, "  [O]K / [C]ancel ? "},
                      Answering{"TerminalCancel", {{}, true, "c\n"}, {}, 4, "  [O]K / [C]ancel ? "},
                      Answering{"TerminalAsksAgainUntilAnAnswerFits",
                                {{}, true, "maybe\nC\n"},
                                {},
                                4,
                                "  [O]K / [C]ancel ?   [O]K / [C]ancel ? "},
                      Answering{"TerminalClosedRefuses", {{}, true, "\x04"}, {}, 4, "(no answer)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SimUpload, AReaderThatStopsReadingDoesNotEndTheTransfer) {
    // Process is used in place of run() because the test has to act while the command is still
    // working.
    Process upload(tonquill({"upload", bank, "--sim"}));
    // Waiting for the first line makes sure that the command is already writing to stdout when its
    // reader goes away.
    ASSERT_NE(upload.waitForLine("Tonquill Q6S", std::chrono::seconds(30)), "");
    upload.closeOutput();
    const Finished run = upload.finish();
    // By default, writing to a pipe without a reader ends a process with SIGPIPE, so a normal exit
    // shows that the command outlives it. The proof of the full transfer has to come from stderr,
    // since stdout is no longer read.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("32 packets accepted, 4096 words held"), std::string::npos) << run.err;
}

TEST_F(SimUpload, CtrlCDuringTheTransferAbortsWithSix) {
    Process upload(tonquill({"upload", bank, "--sim"}));
    // The two spaces before the bracket matter: the line announcing the size has only one, so this
    // waits for a real address and the signal arrives after the transfer has begun.
    ASSERT_NE(upload.waitForLine("downloading into memory ...  (0x", std::chrono::seconds(30)), "");
    upload.signal(SIGINT);
    const Finished run = upload.finish();
    EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
    EXPECT_NE(run.err.find("Abort update process ?\n  -> OK (Ctrl-C)\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("words written into memory"), std::string::npos);
    // The log shows the last address reached, though updates come at most once a second.
    const std::string addressStart = "downloading into memory ...  (0x";
    const std::size_t aborted = run.out.find("Update aborted by user: 0x");
    ASSERT_NE(aborted, std::string::npos) << run.out;
    // Searching backwards from the abort line finds the last address line before it.
    const std::size_t last = run.out.rfind(addressStart, aborted);
    ASSERT_NE(last, std::string::npos) << run.out;
    // The 24 characters skipped are "Update aborted by user: ", so the number is read from its 0x
    // on, which base 16 accepts.
    const unsigned long written = std::stoul(run.out.substr(aborted + 24), nullptr, 16);
    // The first line is one packet of 128 words past the bank's start.
    const std::size_t firstAddress = run.out.find(addressStart) + addressStart.size();
    const unsigned long start = std::stoul(run.out.substr(firstAddress), nullptr, 16) - 128;
    // Everything between the last address line and the abort line is compared, so nothing else may
    // stand between them. If the first address were 00004080, the start would be 0x4000, and an
    // abort after 0x180 words would need 00004180 as the last address.
    EXPECT_EQ(run.out.substr(last, aborted - last),
              boardload::format("%s%08lX)   \n", addressStart.c_str(), start + written))
        << run.out;
}

} // namespace
