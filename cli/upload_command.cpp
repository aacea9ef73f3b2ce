#include "cli/upload_command.h"

#include "boardload/about_dialog.h"
#include "boardload/protocol.h"
#include "boardload/text_format.h"
#include "cli/batch_upload.h"
#include "cli/board_exit.h"
#include "cli/preset_load.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

namespace tonquill {

using boardload::Outcome;

namespace {

// The memory types, by the --memory word.
const std::map<std::string, std::uint16_t> memoryTypes = {{"ram", 0}, {"flash", 1}};

// Why the file cannot be read, or nothing. The window refuses such a file without naming it or
// the reason, and would wait for ever on a pipe that nobody writes.
std::string unreadableReason(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!error && std::filesystem::is_directory(status)) {
        return fileErrorText(path, "cannot read", EISDIR);
    }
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

// The loader reads an empty destination as 0 and a bare "0x" as the address it holds; on the
// command line both are a slip. Any other text is the loader's to judge, with its own message.
const CLI::Validator HexDigitsGiven(
    [](std::string& text) {
        std::string_view digits = text;
        if (digits.starts_with("0x") || digits.starts_with("0X")) {
            digits.remove_prefix(2);
        } else if (digits.starts_with('x') || digits.starts_with('X')) {
            digits.remove_prefix(1);
        }
        return digits.empty() ? "\"" + text + "\" is not a hexadecimal number" : std::string();
    },
    "");

// Why the board takes packets of another size than --packet-size asked for, or nothing.
std::string packetSizeNote(const boardload::BoardIdentity& identity, std::uint32_t asked) {
    const std::optional<boardload::BoardPacketSize> fixed = boardload::boardPacketSize(identity);
    if (!fixed || fixed->words == asked) {
        return {};
    }
    const std::string why =
        fixed->setter == boardload::PacketSizeSetter::Code
            ? boardload::format("as its code 0x%02X announces", identity.code)
            : boardload::format("as the board table has it for model %u, device %u", identity.model,
                                identity.device);
    return boardload::format(
        "--packet-size %u is not used: the board takes packets of %u words, %s.", asked,
        fixed->words, why.c_str());
}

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
    if (all || options.link.boardsNamed() > 1) {
        return runOnEach();
    }
    BoardSession session(options);
    if (const std::string why = unreadableReason(path); !why.empty()) {
        session.note(why);
        return session.finish(boardEnd(Outcome::Refused), why);
    }
    const auto [end, result] = uploadWith(session);
    return session.finish(end, result);
}

int UploadCommand::runOnEach() {
    if (const std::string why = unreadableReason(path); !why.empty()) {
        std::fprintf(stderr, "tonquill: %s\n", why.c_str());
        return boardEnd(Outcome::Refused).exitCode;
    }
    std::optional<std::vector<BatchBoard>> boards = boardsNamed(options.link);
    if (all) {
        BoardCommandOptions looking = options;
        if (expect && looking.waitSeconds == 0) {
            looking.waitSeconds = 60;
        }
        int code = ExitOk;
        boards = boardsFound(looking, expect.value_or(0), code);
        if (!boards) {
            return code;
        }
    }
    // The boards named by hand are each looked for for --wait's time; those found are written.
    return uploadToEach(options, *boards,
                        [this](BoardSession& session) { return uploadWith(session); });
}

std::pair<BoardEnd, std::string> UploadCommand::uploadWith(BoardSession& session) const {
    if (const std::optional<BoardEnd> failed = session.start()) {
        return {*failed, {}};
    }
    boardload::LoaderSession& loader = session.loader();
    ConsoleView& view = session.view();
    if (const Outcome detected = session.detection(); detected != Outcome::BoardFound) {
        view.startEcho(false);
        std::string why = loader.boardInfoText;
        if (why.empty()) {
            why = session.noDevicesText();
            session.note(why);
        }
        return {boardEnd(detected), why};
    }
    if (words) {
        loader.SetDataPacketSize(*words);
        // The Update takes the board's own size over it, as the window does without a word.
        if (const std::string note = packetSizeNote(loader.boardIdentity, *words); !note.empty()) {
            session.note(note);
        }
    }

    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    loader.chooseFile(error ? path : absolute.string());
    // Echoed from here: what the start showed is past.
    view.startEcho(true);

    if (memory) {
        const std::uint16_t wanted = memoryTypes.at(*memory);
        const std::uint16_t current = loader.shownMemoryType();
        if (loader.memoryChoiceOpen()) {
            loader.chooseMemoryType(wanted);
        } else if (wanted != current) {
            // Writing flash when RAM was asked for would erase what the user meant to keep.
            const std::string why = boardload::format(
                "The board fixes the memory type: %s. --memory %s is not applied; nothing "
                "was written.",
                boardload::memoryTypeText(current).c_str(), memory->c_str());
            session.note(why);
            return {boardEnd(Outcome::Refused), why};
        }
    }

    if (address) {
        loader.chooseDestination(*address);
    }
    loader.update();
    const auto [ended, result] = outcome(session);
    return {boardEnd(ended), result};
}

std::pair<Outcome, std::string> UploadCommand::outcome(BoardSession& session) const {
    const boardload::UpdateResult& update = *session.loader().updateResult;
    const ConsoleView& view = session.view();
    const auto& boxes = view.boxes();
    const std::string lastBox = boxes.empty() ? std::string() : boxes.back().text;
    const std::optional<std::string>& transfer = view.transferResult();
    if (!transfer) {
        // The link or a check said why in its box; a file that vanished left its text in the
        // status box.
        const std::string why = update.outcome == Outcome::Declined
                                    ? "A question was declined: " + lastBox
                                : lastBox.empty() ? session.loader().shownStatus()
                                                  : lastBox;
        return {update.outcome, why};
    }
    // Also after a failed transfer: the user stopped the program, whatever the transfer did.
    if (update.restart && update.restart->outcome == Outcome::RestartNotChecked) {
        const std::string why = "Stopped by Ctrl-C while the board restarts: which firmware it "
                                "runs now was not checked.";
        session.note(why);
        return {Outcome::RestartNotChecked, *transfer + "\n" + why};
    }
    // After a firmware image written whole, the look for the board decides; its report is the
    // Update's last box.
    if (update.outcome == Outcome::Written && update.restart) {
        return {update.restart->outcome, *transfer + "\n" + lastBox};
    }
    return {update.outcome, *transfer};
}

} // namespace tonquill
