#include "upload_command.h"

#include "board_exit.h"
#include "boardload/resources.h"
#include "boardload/tools.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace tonquill {

using boardload::LoadString;

namespace {

// The entries of the memory type combo, by the --memory word.
const std::map<std::string, int> memoryEntries = {{"ram", 0}, {"flash", 1}};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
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
    command->add_option("--address", address,
                        "Destination address in 16-bit words, in hexadecimal (typed into the "
                        "window's Destination Address field; the file's own proposal otherwise)");
    command
        ->add_option("--memory", memory,
                     "Memory type, when the board leaves the choice open (it fixes it otherwise)")
        ->check(CLI::IsMember({"flash", "ram"}));
    command->add_option("--packet-size", packetSize,
                        "Words per data packet, 2..256, as the About dialog's expert field sets "
                        "it (an identified board may announce its own)");
    command->add_flag("--yes", options.yes,
                      "Answer every question with its go-ahead button (OK, Yes, Ignore). Without "
                      "--yes questions are asked on a terminal, and refused (Cancel, No, Abort) "
                      "when stdin is none");
    addBoardOptions(*command, options);
    command->footer(LinkHelp);
}

int UploadCommand::run() {
    std::optional<std::uint32_t> words;
    if (packetSize) {
        const boardload::PacketSizeReading reading = boardload::ReadPacketSizeField(*packetSize);
        if (!reading.words) {
            std::fprintf(stderr, "tonquill: --packet-size: %s\n", reading.message.c_str());
            return ExitUsage;
        }
        words = reading.words;
    }
    BoardSession session(options);
    if (const int code = session.start(); code != ExitOk) {
        return session.finish(code, {});
    }
    boardload::LoaderDialog& window = session.window();
    ConsoleHost& host = session.host();
    if (const int code = session.detectionResult(); code != ExitOk) {
        host.startEcho(false);
        if (window.boardInfoText.empty()) {
            session.note("There is no MIDI device pair or serial port to reach a board through.");
        }
        return session.finish(code, window.boardInfoText);
    }
    if (words) {
        boardload::SetDataPacketSize(*words);
    }

    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    host.answerNextFileDialog(error ? path : absolute.string());
    host.click(boardload::IdBrowseButton);
    // Echoed from here: what the browse showed while its file dialog was open is past.
    host.startEcho(true);

    if (address) {
        host.type(boardload::IdDestinationField, *address);
    }
    if (memory) {
        const int wanted = memoryEntries.at(*memory);
        const int current = host.comboSelection(boardload::IdMemoryTypeCombo);
        if (host.isControlEnabled(boardload::IdMemoryTypeCombo)) {
            host.comboSelect(boardload::IdMemoryTypeCombo, wanted);
        } else if (wanted != current) {
            // Writing flash when RAM was asked for would erase what the user meant to keep.
            const std::string why = boardload::format(
                "The board fixes the memory type: %s. --memory %s is not applied; nothing "
                "was written.",
                host.comboItem(boardload::IdMemoryTypeCombo, current).c_str(), memory->c_str());
            session.note(why);
            return session.finish(ExitRefused, why);
        }
    }

    host.click(boardload::IdUpdateButton);
    const auto [code, result] = outcome(session);
    return session.finish(code, result);
}

std::pair<int, std::string> UploadCommand::outcome(BoardSession& session) const {
    const ConsoleHost& host = session.host();
    const auto& boxes = host.boxes();
    const std::string lastBox = boxes.empty() ? std::string() : boxes.back().text;
    const bool linkRefused = std::any_of(
        boxes.begin(), boxes.end(), [](const auto& box) { return box.text == LoadString(114); });
    if (linkRefused) {
        return {ExitLinkFailed, LoadString(114)};
    }
    if (!host.transferStarted()) {
        // A check said why in its box; a file that vanished left its text in the status box.
        const std::string why = host.declined()   ? "A question was declined: " + lastBox
                                : lastBox.empty() ? host.controlText(boardload::IdStatusBox)
                                                  : lastBox;
        return {ExitRefused, why};
    }
    const std::string result = host.transferResult().value_or(std::string());
    if (host.abortConfirmed()) {
        return {ExitAborted, result};
    }
    if (contains(result, LoadString(111))) {
        // After a firmware image the window looks for the board again and reports the versions.
        const auto restart = std::find_if(boxes.begin(), boxes.end(), [](const auto& box) {
            return box.caption == "Firmware updating process";
        });
        if (restart == boxes.end()) {
            return {ExitOk, result};
        }
        return {restart->text == LoadString(177) ? ExitNoBoard : ExitOk,
                result + "\n" + restart->text};
    }
    if (endsWith(result, LoadString(130))) {
        return {ExitNoBoard, result};
    }
    std::error_code error;
    if (std::filesystem::file_size(path, error) == 0 && !error) {
        return {ExitRefused, result};
    }
    return {ExitTransferFailed, result};
}

} // namespace tonquill
