// The Update: from its start (the window's button, tonquill upload) to the result line among the
// status lines, and the look for the board once it has started a new firmware.

#include "boardload/fileanalysis.h"
#include "boardload/flash_switch_box.h"
#include "boardload/flashmap.h"
#include "boardload/loader_session.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"

#include <algorithm>
#include <array>

namespace boardload {

namespace {

// A command or packet goes out at most 21 times: the 21st sending ends the transfer.
constexpr std::uint32_t maxAttemptCount = 20;
constexpr std::uint32_t firmwareStartMs = 6000;
constexpr std::uint32_t beforeFirstPacketMs = 200;
// The word count is kept in 32 bits. UploadFile therefore accepts up to 2 * 0xFFFFFFFF =
// 0x1FFFFFFFE bytes, which round to exactly 0xFFFFFFFF words.
constexpr std::uint64_t maxAddressableWords = 0xFFFFFFFF;
// Not a board's answer: none was awaited.
constexpr AnswerCode NoAnswer = 0;

// Takes the words of the whole transfer, not of one packet, and gives the answer timeout in
// milliseconds that SendPackets sets once for all packets. 0x20000 words still get 2000, 0x20001
// get 4000, and 0x50001 get 20000.
std::int32_t packetAnswerWait(std::uint32_t words) {
    if (words > 0x50000) {
        return 20000;
    }
    return words > 0x20000 ? 4000 : 2000;
}

// Times are differences of whole calendar seconds, so 0 stands for anything shorter than the clock
// can tell and has its own text.
std::string elapsedText(std::int64_t seconds) {
    return seconds == 0 ? text(Text::UnderOneSecond)
                        : format(text(Text::InSeconds).c_str(), static_cast<long>(seconds));
}

// An empty answer means that no board reply was involved, for instance a failed read of the file.
// It falls through to the general ProcessError text, as does a NACK, for which statusText adds a
// line with the count.
std::string failureReason(const std::optional<AnswerCode>& answer) {
    switch (answer.value_or(NoAnswer)) {
    case AnswerAbort:
        return text(Text::BoardAborted);
    case AnswerTimeout:
        return text(Text::AnswerTimedOut);
    case AnswerUnknown:
        return text(Text::UnknownAnswer);
    default:
        return text(Text::ProcessError);
    }
}

} // namespace

bool LoaderSession::stopUpdate(Outcome why) {
    updateResult = UpdateResult{.outcome = why};
    return false;
}

void LoaderSession::enterPhase(UpdatePhase next) {
    if (next == UpdatePhase::None || phase == UpdatePhase::None) {
        systems.clock.wakeup().takeCancel();
    }
    phase = next;
    face.phaseChanged(next);
}

void LoaderSession::update() {
    updateResult.reset();
    if (filePath.empty()) {
        Warn(text(Text::ChooseFileFirst), text(Text::NoFileChosenCaption), MessageButtons::Ok);
        stopUpdate(Outcome::Refused);
        return;
    }
    if (!link.Open(linkSelector, SpeedStandard)) {
        link.Close();
        Warn(text(Text::InterfaceNotOpened), text(Text::ErrorCaption), MessageButtons::Ok);
        stopUpdate(Outcome::LinkFailed);
        return;
    }
    destinationAddress = std::min(destinationAddress, maxDestinationAddress);
    // The destination's check says why in its box; CheckBeforeUpdate leaves its own result.
    const bool checked =
        RefreshFileState(validateDestination) ? CheckBeforeUpdate() : stopUpdate(Outcome::Refused);
    if (!checked) {
        link.Close();
        return;
    }

    face.transferRunning(true);
    bool written = UploadFile();
    face.transferRunning(false);
    link.Close();
    // Also after a failed transfer: a board restarting on its new firmware may never answer
    // the last packet.
    if (firmwareUpdatePending) {
        RunFirmwareRestartCheck(written);
    }
}

void LoaderSession::RunFirmwareRestartCheck(bool transferSucceeded) {
    int oldMajor = board.boardFwMajor;
    int oldMinor = board.boardFwMinor;
    FirmwareRestart restart{.before = firmwareOf(board)};
    const std::string transferText = statusShown;
    enterPhase(UpdatePhase::RestartWait);
    showStatus(text(Text::WaitingForFirmwareStart));
    WaitWithProgress(firmwareStartMs, true);
    const bool cancelled = systems.clock.wakeup().takeCancel();
    enterPhase(UpdatePhase::None);
    if (cancelled) {
        leaveRestartUnchecked(restart, transferText);
        return;
    }

    std::string report;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // A look without an interface to detect on must not pass off the version the transfer
        // saw as that of the new firmware.
        board.boardFwMajor = board.boardFwMinor = -1;
        // The first look keeps the devices the transfer went through.
        face.relistDevicesAndDetect(attempt == 1);
        if (detectionResult && detectionResult->outcome == Outcome::Stopped) {
            leaveRestartUnchecked(restart, transferText);
            return;
        }
        restart.after = firmwareOf(board);
        if (const std::optional<FirmwareVersion> after = restart.after) {
            restart.outcome = firmwareChange(restart.before, *after);
            // An unchanged version after a failed transfer is the old firmware still running,
            // not a successful upgrade.
            report =
                !transferSucceeded && restart.outcome == Outcome::FirmwareUnchanged
                    ? format(text(Text::FirmwareNotUpdated).c_str(), after->major, after->minor)
                    : format(text(restart.outcome == Outcome::FirmwareDowngraded
                                      ? Text::FirmwareDowngraded
                                      : Text::FirmwareUpgraded)
                                 .c_str(),
                             oldMajor, oldMinor, after->major, after->minor);
            break;
        }
        report = text(Text::NoBoardRestartIt);
    }
    updateResult->restart = restart;
    face.ask({report, text(Text::FirmwareUpdatingCaption), MessageButtons::Ok, MessageIcon::None});
}

void LoaderSession::leaveRestartUnchecked(FirmwareRestart& restart,
                                          const std::string& transferText) {
    // The wait's text would stay on as if the board were still awaited.
    showStatus(transferText + "\n" + text(Text::RestartNotChecked));
    restart.outcome = Outcome::RestartNotChecked;
    updateResult->restart = restart;
}

// What one transfer fixes, reads and counts.
struct LoaderSession::Transfer {
    std::unique_ptr<File> file;
    std::string fileName;
    // 16-bit words, rounded up: a file of 5 bytes is 3 words, and odd is then set.
    std::uint32_t words = 0;
    bool odd = false; // the last word gets 0xFF as its high byte
    // One packet's bytes, and what comes back during the speed change.
    std::array<std::uint8_t, 2 * MaxPacketWords + 1> buffer{};
    BoardIdentity identity;
    // Fixed once the board is known: a file dropped while the transfer runs changes the window,
    // not this transfer.
    std::uint32_t shownBase = 0;
    // Base address of the erase command and the packets; shownBase serves the texts and the sector
    // count. They differ when the board has a write base of its own.
    std::uint32_t writeBase = 0;
    std::uint16_t memoryType = 0;

    std::optional<TransferFailure> failure;
    bool aborted = false;
    bool refused = false; // the file does not fit the memory the board's identity chose
    AnswerCode lastAnswer = AnswerTimeout;
    // Sendings of the current command or packet. Erasure and each packet start it again from 0,
    // and fail() copies it, so it must be up to date before fail() is called.
    std::uint32_t attemptCount = 0;
    // Words the transfer counts as delivered. It grows after a packet is done, so on a failure it
    // is also the offset of the packet that failed.
    std::uint32_t sent = 0;
    // File words in the packet under way, without padding; statusText derives the failed address
    // range from it.
    std::uint32_t packetWords = 0;
    // Set once an erase command has gone out. An abort with this set and no downloadStart is
    // reported as one during erasing.
    std::optional<std::int64_t> eraseStart;
    std::optional<std::int64_t> eraseEnd;
    std::optional<std::int64_t> downloadStart;
    // Filled in only after the whole file has been written, and only if the file calls for a bank
    // selection.
    std::optional<BankSelection> bankSelection;

    // Meaningful only after IdentifyForTransfer has set memoryType; before that the index is still
    // 0.
    bool needsErasing() const { return sectorLayout(memoryType).noErase == 0; }
    // Returns false so that a step can record its failure and leave in one statement.
    bool fail(TransferStep step, std::optional<AnswerCode> answer) {
        failure = TransferFailure{step, answer, attemptCount};
        return false;
    }
    // What the transfer did, ending now; the status box's text is made from it.
    UpdateResult result(std::int64_t end) const;
    std::string statusText(const UpdateResult& result) const;
};

UpdateResult LoaderSession::Transfer::result(std::int64_t end) const {
    // Before its identity the transfer has not reached its board.
    const bool boardReached = !failure || (failure->step != TransferStep::SpeedChange &&
                                           failure->step != TransferStep::Identification);
    UpdateResult result{.outcome = aborted        ? Outcome::Aborted
                                   : refused      ? Outcome::Refused
                                   : !failure     ? Outcome::Written
                                   : boardReached ? Outcome::TransferFailed
                                                  : Outcome::NoBoard,
                        .failure = failure,
                        .words = words,
                        .wordsWritten = sent,
                        .bankSelection = bankSelection};
    if (eraseStart && eraseEnd) {
        result.eraseSeconds = *eraseEnd - *eraseStart;
    }
    if (downloadStart) {
        result.downloadSeconds = end - *downloadStart;
    }
    return result;
}

std::string LoaderSession::Transfer::statusText(const UpdateResult& result) const {
    std::string timeLine;
    if (result.downloadSeconds) {
        std::string head =
            text(result.outcome == Outcome::Written ? Text::WrittenIntoMemory : Text::ElapsedTime);
        timeLine = format("%s %s", head.c_str(), elapsedText(*result.downloadSeconds).c_str());
        if (needsErasing()) {
            timeLine += format(text(Text::ErasedIn).c_str(),
                               elapsedText(result.eraseSeconds.value_or(0)).c_str());
        }
    }
    if (result.outcome == Outcome::Aborted) {
        return result.downloadSeconds
                   ? format(text(Text::AbortedWhileWriting).c_str(), result.wordsWritten,
                            result.words, timeLine.c_str())
                   : format(text(Text::AbortedBeforeWriting).c_str(), fileName.c_str(),
                            eraseStart ? text(Text::WhileErasing).c_str() : "");
    }
    if (refused) {
        return format(text(Text::NothingSent).c_str(), fileName.c_str(),
                      text(Text::DoesNotFitFlash).c_str());
    }
    if (!result.failure) {
        return format(text(Text::WordsWritten).c_str(), result.words, timeLine.c_str());
    }
    const TransferFailure& failed = *result.failure;
    std::string status;
    if (result.downloadSeconds) {
        std::string reason = failureReason(failed.answer);
        std::uint32_t from = shownBase + result.wordsWritten;
        std::uint32_t to = from + packetWords - 1;
        status = result.wordsWritten != 0
                     ? format(text(Text::FailedAfterWords).c_str(), result.wordsWritten,
                              timeLine.c_str(), reason.c_str(), from, to)
                     : format(text(Text::FailedBeforeWords).c_str(), timeLine.c_str(),
                              reason.c_str(), from, to);
    } else {
        status = format(
            "%s\n%s", fileName.c_str(),
            text(failed.step == TransferStep::Erasure ? Text::EraseFailed : Text::BoardSilent)
                .c_str());
    }
    if (failed.attempts > 1) {
        status = format(
            "%s\n%s", status.c_str(),
            format(text(Text::NacksInARow).c_str(), static_cast<int>(failed.attempts)).c_str());
    }
    return status;
}

bool LoaderSession::UploadFile() {
    // The buffer holds at most MaxPacketWords words.
    packetSize = std::clamp(DataPacketSize(), MinDataPacketSize, MaxDataPacketSize);
    face.showProgress(true);

    // Ends the procedure before anything is sent, with its text and its result.
    const auto endUnsent = [&](const std::string& text, const UpdateResult& result) {
        showStatus(text);
        updateResult = result;
        face.showProgress(false);
        return false;
    };
    const UpdateResult fileFailed{.outcome = Outcome::TransferFailed,
                                  .failure = TransferFailure{.step = TransferStep::File}};
    Transfer transfer;
    transfer.file = files.open(filePath, ShareMode::DenyNone);
    if (!transfer.file) {
        return endUnsent(text(Text::FileGone), fileFailed);
    }
    std::uint64_t fileLength = transfer.file->length();
    std::uint16_t postUploadSelection = ComputePostUploadSelection(*transfer.file);
    transfer.fileName = fileNameOf(filePath);
    const auto nothingSent = [&](Text why) {
        return format(text(Text::NothingSent).c_str(), transfer.fileName.c_str(),
                      text(why).c_str());
    };
    // An empty file is refused as the checks refuse. Word addresses have 32 bits: a larger file
    // would wrap around onto its own beginning, a transfer that cannot be made.
    if (fileLength == 0) {
        return endUnsent(nothingSent(Text::FileEmpty), {.outcome = Outcome::Refused});
    }
    if (fileLength > 2 * maxAddressableWords) {
        return endUnsent(nothingSent(Text::FileTooLarge), fileFailed);
    }
    transfer.words = static_cast<std::uint32_t>((fileLength + 1) / 2);
    transfer.odd = (fileLength & 1) != 0;
    link.DiscardInput();
    link.AllocSysExBuffers();

    bool written = ChangeSerialSpeed(transfer) && IdentifyForTransfer(transfer) &&
                   EraseRange(transfer) && SendPackets(transfer);
    if (written) {
        transfer.bankSelection = bankSelectionOf(postUploadSelection);
        if (transfer.bankSelection) {
            SelectBankProgram(link, postUploadSelection);
        }
        showMemoryType(transfer.memoryType);
    }

    enterPhase(UpdatePhase::None);
    UpdateResult result = transfer.result(systems.clock.calendarSeconds());
    showStatus(transfer.statusText(result));
    updateResult = std::move(result);
    transfer.file.reset();
    face.showProgress(false);
    link.FreeSysExBuffers();
    return written;
}

bool LoaderSession::ChangeSerialSpeed(Transfer& transfer) {
    if (linkKindOf(linkSelector) != LinkKind::Serial) {
        return true;
    }
    enterPhase(UpdatePhase::SpeedChange);
    const auto wait = [this](std::uint32_t milliseconds) { WaitWithProgress(milliseconds, false); };
    if (!AskForFastSerialSpeed(link, std::span(transfer.buffer).first(2 * std::size_t{packetSize}),
                               wait)) {
        return true; // the board stays at 38400 baud
    }
    showStatus(text(Text::SwappingBaudRate));
    link.Close();
    wait(BaudSwapReopenMs);
    if (!link.Open(linkSelector, SpeedFast)) {
        Warn(text(Text::BaudRateNotSwapped), text(Text::MajorFailureCaption), MessageButtons::Ok);
        return transfer.fail(TransferStep::SpeedChange, std::nullopt);
    }
    return true;
}

bool LoaderSession::IdentifyForTransfer(Transfer& transfer) {
    enterPhase(UpdatePhase::Identification);
    showStatus(text(Text::RequestingIdentity));
    bool answered = RequestIdentity(link, transfer.identity);
    while (!answered && systems.clock.wakeup().cancelRequested()) {
        if (PollAbort()) {
            transfer.aborted = true;
            return false;
        }
        answered = RequestIdentity(link, transfer.identity);
    }
    boardIdentity = transfer.identity;
    if (!answered) {
        return transfer.fail(TransferStep::Identification, AnswerTimeout);
    }
    // The board answering now decides the packet form, not the one the last detection found.
    shortPacketForm = false;
    FlashSwitchBox box(face);
    std::string name = InterpretIdentity(transfer.identity, destinationAddress, board,
                                         {&packetSize, &memoryTypeIndex, &shortPacketForm}, box);
    if (packetSize != DataPacketSize()) {
        SetDataPacketSize(packetSize);
    }
    boardInfoText = BuildBoardDescription(transfer.identity, name);
    transfer.shownBase = destinationAddress;
    transfer.writeBase =
        board.writeBaseOverride != 0 ? board.writeBaseOverride : destinationAddress;
    transfer.memoryType = memoryTypeIndex;
    // The board may have switched RAM, which the file checks passed, to the flash.
    transfer.refused = !CheckFitsMemory(transfer.words);
    return !transfer.refused;
}

bool LoaderSession::EraseRange(Transfer& transfer) {
    if (!transfer.needsErasing()) {
        return true;
    }
    transfer.attemptCount = 0;
    do {
        enterPhase(UpdatePhase::Erasure);
        showStatus(text(Text::ErasingFlash));
        std::uint32_t sectors =
            sectorsTouched(transfer.words, transfer.shownBase, transfer.memoryType);
        std::uint32_t longest = sectors * 1000 + (sectors <= 16 ? 2000 : 0);
        SendErase(link, transfer.identity, transfer.writeBase, transfer.words);
        transfer.eraseStart = systems.clock.calendarSeconds();
        transfer.eraseEnd.reset(); // the erasure that ends counts from its own command
        face.setProgressRange(0, static_cast<int>(sectors));
        link.SetTimeout(1000);
        // A command sent again after a NACK waits afresh: that NACK is not its answer.
        transfer.lastAnswer = AnswerTimeout;
        // One wait a sector, the last one long enough for the whole range.
        for (std::uint32_t i = 1; i <= sectors && transfer.lastAnswer == AnswerTimeout; ++i) {
            if (i == sectors) {
                link.SetTimeout(static_cast<std::int32_t>(2 * longest));
            }
            face.setProgressPosition(static_cast<int>(i));
            transfer.lastAnswer = WaitAnswer(link, transfer.identity);
            if (PollAbort()) {
                transfer.aborted = true;
                return false;
            }
        }
        transfer.eraseEnd = systems.clock.calendarSeconds();
        if (++transfer.attemptCount > maxAttemptCount) {
            return transfer.fail(TransferStep::Erasure, transfer.lastAnswer);
        }
    } while (transfer.lastAnswer == AnswerNack);
    return transfer.lastAnswer == AnswerAck ||
           transfer.fail(TransferStep::Erasure, transfer.lastAnswer);
}

bool LoaderSession::SendPackets(Transfer& transfer) {
    std::uint32_t words = transfer.words;
    std::string downloading = text(Text::Downloading);
    enterPhase(UpdatePhase::Download);
    showStatus(format(text(Text::DownloadingWords).c_str(), downloading.c_str(),
                      static_cast<unsigned long>(words)));
    link.SetTimeout(packetAnswerWait(words));
    transfer.downloadStart = systems.clock.calendarSeconds();
    face.setProgressRange(0, static_cast<int>(words - 1));
    face.setProgressPosition(0);
    WaitWithProgress(beforeFirstPacketMs, false);
    if (!transfer.file->seek(0)) {
        return transfer.fail(TransferStep::Download, std::nullopt);
    }
    while (transfer.sent < words) {
        const std::uint32_t packetWords = std::min(packetSize, words - transfer.sent);
        transfer.packetWords = packetWords;
        transfer.attemptCount = 0; // a packet that cannot be read has not been sent at all
        const std::optional<std::uint32_t> count = ReadPacket(transfer, packetWords);
        if (!count) {
            return transfer.fail(TransferStep::Download, std::nullopt);
        }
        if (!SendUntilAnswered(transfer, *count)) {
            return false;
        }
        transfer.sent += packetWords;
        face.setProgressPosition(static_cast<int>(transfer.sent));
        showStatus(format(text(Text::DownloadingAt).c_str(), downloading.c_str(),
                          transfer.shownBase + transfer.sent));
        if (PollAbort()) {
            transfer.aborted = true;
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> LoaderSession::ReadPacket(Transfer& transfer,
                                                       std::uint32_t packetWords) {
    auto& buffer = transfer.buffer;
    const bool lastOfOddFile = transfer.odd && transfer.sent + packetWords == transfer.words;
    const std::size_t fileBytes = 2 * std::size_t{packetWords} - (lastOfOddFile ? 1 : 0);
    // A file that shrank under us must not send stale bytes as its content.
    if (transfer.file->read(buffer.data(), fileBytes) != fileBytes) {
        return std::nullopt;
    }
    if (lastOfOddFile) {
        buffer[fileBytes] = 0xFF;
    }
    // Such a board always receives whole packets, padded with 0xFF.
    const bool fullPackets = (transfer.identity.code & 0x80) != 0;
    if (fullPackets && packetWords < packetSize) {
        std::fill(buffer.begin() + 2 * static_cast<std::ptrdiff_t>(packetWords),
                  buffer.begin() + 2 * static_cast<std::ptrdiff_t>(packetSize), 0xFF);
        return packetSize;
    }
    return packetWords;
}

bool LoaderSession::SendUntilAnswered(Transfer& transfer, std::uint32_t count) {
    do {
        SendDataPacket(link, transfer.identity, transfer.writeBase + transfer.sent,
                       std::span(transfer.buffer).first(2 * std::size_t{count}), 0,
                       shortPacketForm);
        transfer.lastAnswer = shortPacketForm ? AnswerAck : WaitAnswer(link, transfer.identity);
        // A wait ended by a cancel request: the poll asks; kept on, the answer is waited for
        // again.
        while (transfer.lastAnswer == AnswerTimeout && systems.clock.wakeup().cancelRequested()) {
            if (PollAbort()) {
                transfer.aborted = true;
                return false;
            }
            transfer.lastAnswer = WaitAnswer(link, transfer.identity);
        }
        if (++transfer.attemptCount > maxAttemptCount) {
            return transfer.fail(TransferStep::Download, transfer.lastAnswer);
        }
    } while (transfer.lastAnswer == AnswerNack);
    return transfer.lastAnswer == AnswerAck ||
           transfer.fail(TransferStep::Download, transfer.lastAnswer);
}

void LoaderSession::WaitWithProgress(std::uint32_t milliseconds, bool showProgress) {
    if (showProgress) {
        face.showProgress(true);
        face.setProgressRange(0, static_cast<int>(milliseconds / 1000));
        face.setProgressPosition(1);
        face.setProgressStep(1);
    }
    Clock& clock = systems.clock;
    std::uint32_t start = clock.milliseconds();
    std::uint32_t secondsShown = 0;
    for (std::uint32_t elapsed = 0; elapsed < milliseconds && !clock.wakeup().cancelRequested();
         elapsed = clock.milliseconds() - start) {
        while (showProgress && elapsed / 1000 > secondsShown) {
            ++secondsShown;
            face.stepProgress();
        }
        // Until the end, or the next step of the bar; deadlines pass once the count is beyond.
        const std::uint32_t until =
            showProgress ? std::min(milliseconds, (secondsShown + 1) * 1000) : milliseconds;
        clock.waitUntil(start + until - 1, clock.wakeup().generation());
    }
    if (showProgress) {
        face.showProgress(false);
    }
}

bool LoaderSession::PollAbort() {
    // A cancel request ends the wait it falls into; this poll is what it asks for.
    systems.clock.wakeup().takeCancel();
    if (!face.abortRequested()) {
        return false;
    }
    return face.ask({text(Text::AbortUpdateQuestion), "", MessageButtons::OkCancel,
                     MessageIcon::None}) == MessageResult::Ok;
}

} // namespace boardload
