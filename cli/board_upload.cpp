#include "cli/board_upload.h"

#include "boardload/protocol.h"
#include "boardload/text_format.h"

#include <filesystem>
#include <map>

namespace tonquill {

using boardload::Outcome;

namespace {

// The memory types, by the --memory word.
const std::map<std::string, std::uint16_t> memoryTypes = {{"ram", 0}, {"flash", 1}};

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

// How the Update that just ran ended, and the text that says why.
std::pair<Outcome, std::string> outcome(BoardSession& session) {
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

} // namespace

std::pair<BoardEnd, std::string> uploadToBoard(BoardSession& session,
                                               const UploadRequest& request) {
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
    if (const std::optional<std::uint32_t> words = request.packetWords) {
        loader.SetDataPacketSize(*words);
        // The Update takes the board's own size over it, as the window does without a word.
        if (const std::string note = packetSizeNote(loader.boardIdentity, *words); !note.empty()) {
            session.note(note);
        }
    }

    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(request.path, error);
    loader.chooseFile(error ? request.path : absolute.string());
    // Echoed from here: what the start showed is past.
    view.startEcho(true);

    if (const std::optional<std::string>& memory = request.memory) {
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

    if (request.address) {
        loader.chooseDestination(*request.address);
    }
    loader.update();
    const auto [ended, result] = outcome(session);
    return {boardEnd(ended), result};
}

} // namespace tonquill
