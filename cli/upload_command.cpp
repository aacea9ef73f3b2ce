/*
 * Registers the upload options with CLI11, which fills the members during parsing, and then turns
 * them into one upload or a batch. run() settles the packet size first, because request() copies
 * the resulting words into what uploadToBoard receives on either path. A single board gets a
 * BoardSession of its own here, while runOnEach() gathers a list of boards and hands uploadToEach
 * a callback that does the same upload for each session. Both paths test the file before they
 * upload anything.
 */
#include "cli/upload_command.h"

#include "boardload/about_dialog.h"
#include "boardload/fileanalysis.h"
#include "cli/batch_upload.h"
#include "cli/board_exit.h"
#include "cli/board_upload.h"
#include "cli/preset_load.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace tonquill {

using boardload::Outcome;

namespace {

// Why the file cannot be read, or nothing. The window refuses such a file without naming it or
// the reason, and would wait for ever on a pipe that nobody writes.
std::string unreadableReason(const std::string& path) {
    // With an error_code a failing status call does not throw; both tests below are then skipped,
    // and fopen supplies the reason through errno.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested ahead of the regular-file check, which a directory would also fail, but with a vaguer
    // text. No call has failed here, so EISDIR is passed by hand.
    if (!error && std::filesystem::is_directory(status)) {
        return fileErrorText(path, "cannot read", EISDIR);
    }
    // Has to precede fopen, since opening a FIFO for reading blocks until something opens it for
    // writing.
    if (!error && !std::filesystem::is_regular_file(status)) {
        return path + ": cannot read: not a regular file";
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return fileErrorText(path, "cannot open", errno);
    }
    std::fclose(file);
    return {};
}

// Any text with digits is the loader's to judge, with its own message.
const CLI::Validator
    HexDigitsGiven([](std::string& text) { return boardload::missingAddressDigits(text); }, "");

} // namespace

UploadCommand::UploadCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "upload", "Write FILE into the board as the loader window's Update does: file checks "
                    "and questions, erasure, acknowledged packets, progress and the result line")) {
    command
        ->add_option("FILE", path,
                     "Firmware image, preset (*.TQP), sound bank (*.TQB) or "
                     "memory image to write")
        ->required();
    command
        ->add_option("--address", address,
                     "Destination address in 16-bit words, in hexadecimal (typed into the "
                     "window's Destination Address field; the file's own proposal otherwise)")
        ->type_name("HEX")
        ->check(HexDigitsGiven);
    command
        ->add_option("--memory", memory,
                     "Memory type, when the board leaves the choice open (it fixes it otherwise)")
        ->check(CLI::IsMember({"flash", "ram"}));
    // Kept as text without a check: run() has ReadPacketSizeField judge it and prints that
    // function's message.
    command
        ->add_option("--packet-size", packetSize,
                     "Words per data packet, 2..256, as the About dialog's expert field sets "
                     "it (a board that sets its own size takes that one, and tonquill says so)")
        ->type_name("N");
    command->add_flag("--yes", options.yes,
                      "Answer every question with its go-ahead button (OK, Yes, Ignore). Without "
                      "--yes questions are asked on a terminal, and refused (Cancel, No, Abort) "
                      "when stdin is none");
    CLI::Option* allFlag = command->add_flag(
        "--all", all,
        "Upload to every board that `identify --scan` finds, all at once (repeated "
        "--midi-out/--midi-in pairs or --serial paths name several boards by hand); each "
        "board's lines come after its name, then a line for each board with its result and "
        "the count of boards updated and failed. Questions are answered by --yes or refused");
    command
        ->add_option("--expect", expect,
                     "With --all: look again until N boards answer (or --wait's SECONDS, 60 "
                     "without it, have passed), so that a batch starts once its last board is "
                     "plugged in")
        ->type_name("N")
        ->check(CLI::Range(1, 64))
        ->needs(allFlag);
    addBoardOptions(*command, options, true);
    // get_option throws for a name that is not registered, so this loop must follow
    // addBoardOptions.
    for (const char* link : {"--midi-out", "--midi-in", "--serial", "--sim"}) {
        allFlag->excludes(command->get_option(link));
    }
    command->footer(LinkHelp);
}

int UploadCommand::run() {
    if (packetSize) {
        const boardload::PacketSizeReading reading = boardload::ReadPacketSizeField(*packetSize);
        if (!reading.words) {
            std::fprintf(stderr, "tonquill: --packet-size: %s\n", reading.message.c_str());
            return ExitUsage;
        }
        words = reading.words;
    }
    // Two --serial paths make a batch even without --all; a single one stays on the path below.
    if (all || options.link.boardsNamed() > 1) {
        return runOnEach();
    }
    BoardSession session(options);
    if (const std::string why = unreadableReason(path); !why.empty()) {
        session.note(why);
        return session.finish(boardEnd(Outcome::Refused), why);
    }
    const auto [end, result] = uploadToBoard(session, request());
    return session.finish(end, result);
}

// The braces fill the request by position, and address and memory share a type, so keep their
// order.
UploadRequest UploadCommand::request() const {
    return {path, address, memory, words};
}

int UploadCommand::runOnEach() {
    // Checked before the search, so an unreadable file fails at once instead of after a wait for
    // boards.
    if (const std::string why = unreadableReason(path); !why.empty()) {
        std::fprintf(stderr, "tonquill: %s\n", why.c_str());
        return boardEnd(Outcome::Refused).exitCode;
    }
    std::optional<std::vector<BatchBoard>> boards = boardsNamed(options.link);
    if (all) {
        // A copy, so the longer wait applies to the search alone: --all --expect 3 without --wait
        // looks for 60 seconds, while uploadToEach still gets the options as parsed.
        BoardCommandOptions looking = options;
        if (expect && looking.waitSeconds == 0) {
            looking.waitSeconds = 60;
        }
        int code = ExitOk;
        // Range(1, 64) keeps 0 from being typed, so 0 here means that no count was asked for.
        boards = boardsFound(looking, expect.value_or(0), code);
        if (!boards) {
            return code;
        }
    }
    // The boards named by hand are each looked for for --wait's time; those found are written.
    return uploadToEach(options, *boards, [request = request()](BoardSession& session) {
        // The request was built once, in the capture, so every board is sent the same one.
        return uploadToBoard(session, request);
    });
}

} // namespace tonquill
