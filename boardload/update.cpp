// The Update: from the pressed button to the result line in the status box, and the look for
// the board once it has started a new firmware.

#include "fileanalysis.h"
#include "flashmap.h"
#include "mainwindow.h"
#include "resources.h"

#include <algorithm>
#include <array>

namespace boardload {

namespace {

constexpr std::uint32_t maxSendings = 20; // a command or packet goes out at most 21 times
constexpr std::uint32_t firmwareStartMs = 6000;
constexpr std::uint32_t beforeFirstPacketMs = 200;
constexpr std::uint32_t baudSwapAnswerMs = 200;
constexpr std::uint32_t baudSwapReopenMs = 2000;
// Not a board's answer: the packet could not even be read from the file.
constexpr AnswerCode NoAnswer = 0;

std::int32_t packetAnswerWait(std::uint32_t words) {
    if (words > 0x50000) {
        return 20000;
    }
    return words > 0x20000 ? 4000 : 2000;
}

std::string elapsedText(std::int64_t start, std::int64_t end) {
    return end == start ? LoadString(135) : format("in %ld s", static_cast<long>(end - start));
}

std::string failureReason(AnswerCode answer) {
    switch (answer) {
    case AnswerAbort:
        return LoadString(138);
    case AnswerTimeout:
        return LoadString(121);
    case AnswerUnknown:
        return LoadString(120);
    default:
        return LoadString(115);
    }
}

} // namespace

void LoaderDialog::OnUpdateButton() {
    DialogHost& window = host();
    if (filePath.empty()) {
        Warn(LoadString(105), "No File choosen", MessageButtons::Ok);
        return;
    }
    ComposeLinkSelector();
    if (!link.Open(linkSelector, SpeedStandard)) {
        link.Close();
        Warn(LoadString(114), "Error", MessageButtons::Ok);
        return;
    }
    destinationAddress = std::min(destinationAddress, maxDestinationAddress);
    if (!RefreshFileState(validateDestination) || !CheckBeforeUpdate()) {
        link.Close();
        return;
    }

    for (int id : {IdDestinationLabel, IdDestinationField, IdUpdateButton, IdOk}) {
        window.enableControl(id, false);
    }
    window.showControl(IdBrowseButton, false);
    window.showControl(IdFileNameLine, false);
    bool memoryTypeWasEnabled = window.isControlEnabled(IdMemoryTypeCombo);
    window.enableControl(IdMemoryTypeCombo, false);
    SetInterfaceControlsEnabled(false);
    window.focusDialog();

    UploadFile(IdProgressBar, IdMemoryTypeCombo);

    SetInterfaceControlsEnabled(true);
    if (memoryTypeWasEnabled) {
        window.enableControl(IdMemoryTypeCombo, true);
    }
    window.showControl(IdFileNameLine, true);
    window.showControl(IdBrowseButton, true);
    for (int id : {IdDestinationLabel, IdDestinationField, IdUpdateButton, IdOk}) {
        window.enableControl(id, true);
    }
    link.Close();
    if (firmwareUpdatePending) {
        RunFirmwareRestartCheck();
    }
}

void LoaderDialog::RunFirmwareRestartCheck() {
    int oldMajor = board.boardFwMajor;
    int oldMinor = board.boardFwMinor;
    host().setControlText(IdStatusBox, LoadString(125));
    WaitWithProgress(firmwareStartMs, IdProgressBar);

    std::string report;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt == 1) {
            keepDeviceChoice = keepChoiceMark;
        }
        RebuildDeviceLists();
        keepDeviceChoice = 0;
        int newMajor = board.boardFwMajor;
        int newMinor = board.boardFwMinor;
        if (newMajor != -1 && newMinor != -1) {
            bool downgrade = newMajor < oldMajor || (newMajor == oldMajor && newMinor < oldMinor);
            report = format(LoadString(downgrade ? 127 : 126).c_str(), oldMajor, oldMinor, newMajor,
                            newMinor);
            break;
        }
        report = LoadString(177);
    }
    host().messageBox(report, "Firmware updating process", MessageButtons::Ok, MessageIcon::None);
}

void LoaderDialog::UploadFile(int progressBarId, int memoryTypeComboId) {
    DialogHost& window = host();
    Clock& clock = systems.clock;
    packetSize = std::clamp(DataPacketSize(), MinDataPacketSize, MaxDataPacketSize);
    // One packet's bytes, and what comes back during the speed change.
    std::array<std::uint8_t, 2 * MaxPacketWords + 1> buffer{};
    window.showControl(progressBarId, true);

    File file;
    if (!file.open(filePath, ShareMode::DenyNone)) {
        window.setControlText(IdStatusBox, LoadString(107));
        window.showControl(progressBarId, false);
        return;
    }
    std::uint64_t fileLength = file.length();
    std::uint16_t postUploadSelection = ComputePostUploadSelection(file);
    std::string fileName = fileNameOf(filePath);
    if (fileLength == 0) {
        window.setControlText(IdStatusBox, fileName + "\nThe file is empty: nothing was sent.");
        window.showControl(progressBarId, false);
        return;
    }
    auto words = static_cast<std::uint32_t>((fileLength + 1) / 2);
    bool odd = (fileLength & 1) != 0;
    link.DiscardInput();
    link.AllocSysExBuffers();

    bool failed = false;
    bool aborted = false;
    AnswerCode lastAnswer = AnswerTimeout;
    std::uint32_t attemptCount = 0;
    std::uint32_t sent = 0;
    std::uint32_t packetWords = 0;
    std::optional<std::int64_t> eraseStart;
    std::int64_t eraseEnd = 0;
    std::optional<std::int64_t> downloadStart;
    BoardIdentity identity;

    // Each step returns false when the transfer ends there, failed or aborted.
    auto changeSerialSpeed = [&] {
        if (linkKindOf(linkSelector) != LinkKind::Serial) {
            return true;
        }
        link.SendLong(BaudSwapRequest.data(), BaudSwapRequest.size());
        link.SetTimeout(baudSwapAnswerMs);
        WaitWithProgress(baudSwapAnswerMs, std::nullopt);
        std::size_t got = 0;
        link.ReadBytes(buffer.data(), 2 * std::size_t{packetSize}, got);
        if (std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                      BaudSwapAgreed) == buffer.begin() + static_cast<std::ptrdiff_t>(got)) {
            return true;
        }
        window.setControlText(IdStatusBox, LoadString(129));
        link.Close();
        WaitWithProgress(baudSwapReopenMs, std::nullopt);
        if (!link.Open(linkSelector, SpeedFast)) {
            Warn(LoadString(134), "Major failure", MessageButtons::Ok);
            failed = true;
            return false;
        }
        return true;
    };

    auto identify = [&] {
        window.setControlText(IdStatusBox, LoadString(140));
        if (!RequestIdentity(link, identity)) {
            failed = true;
            return false;
        }
        std::string name =
            InterpretIdentity(identity, destinationAddress, board,
                              {&packetSize, &memoryTypeIndex, &shortPacketForm}, window);
        if (packetSize != DataPacketSize()) {
            SetDataPacketSize(packetSize);
        }
        boardInfoText = BuildBoardDescription(identity, name);
        return true;
    };

    // Fixed once the board is known: a file dropped while the transfer runs changes the window,
    // not this transfer.
    std::uint32_t shownBase = destinationAddress;
    std::uint32_t writeBase = destinationAddress;
    std::uint16_t memoryType = memoryTypeIndex;
    auto fixAddresses = [&] {
        shownBase = destinationAddress;
        writeBase = board.writeBaseOverride != 0 ? board.writeBaseOverride : destinationAddress;
        memoryType = memoryTypeIndex;
    };
    auto needsErasing = [&] { return sectorLayout(memoryType).noErase == 0; };

    auto erase = [&] {
        if (!needsErasing()) {
            return true;
        }
        attemptCount = 0;
        do {
            window.setControlText(IdStatusBox, LoadString(109));
            std::uint32_t sectors = sectorsTouched(words, shownBase, memoryType);
            std::uint32_t longest = sectors * 1000 + (sectors <= 16 ? 2000 : 0);
            SendErase(link, identity, writeBase, words);
            eraseStart = clock.calendarSeconds();
            window.progressSetRange(progressBarId, 0, static_cast<int>(sectors));
            link.SetTimeout(1000);
            lastAnswer = AnswerTimeout;
            for (std::uint32_t i = 1; i <= sectors && lastAnswer == AnswerTimeout; ++i) {
                if (i == sectors) {
                    link.SetTimeout(static_cast<std::int32_t>(2 * longest));
                }
                window.progressSetPosition(progressBarId, static_cast<int>(i));
                lastAnswer = WaitAnswer(link, identity);
                if (PollAbort()) {
                    aborted = true;
                    return false;
                }
            }
            eraseEnd = clock.calendarSeconds();
            if (++attemptCount > maxSendings) {
                failed = true;
                return false;
            }
        } while (lastAnswer == AnswerNack);
        failed = lastAnswer != AnswerAck;
        return !failed;
    };

    auto download = [&] {
        window.setControlText(IdStatusBox, format("%s (0x%lX words)", LoadString(110).c_str(),
                                                  static_cast<unsigned long>(words)));
        link.SetTimeout(packetAnswerWait(words));
        downloadStart = clock.calendarSeconds();
        window.progressSetRange(progressBarId, 0, static_cast<int>(words - 1));
        window.progressSetPosition(progressBarId, 0);
        WaitWithProgress(beforeFirstPacketMs, std::nullopt);
        bool fullPackets = (identity.code & 0x80) != 0;
        if (!file.seek(0)) {
            failed = true;
            return false;
        }
        while (sent < words) {
            packetWords = std::min(packetSize, words - sent);
            bool lastOfOddFile = odd && sent + packetWords == words;
            std::size_t fileBytes = 2 * std::size_t{packetWords} - (lastOfOddFile ? 1 : 0);
            // A file that shrank under us must not send stale bytes as its content.
            if (file.read(buffer.data(), fileBytes) != fileBytes) {
                lastAnswer = NoAnswer;
                failed = true;
                return false;
            }
            if (lastOfOddFile) {
                buffer[fileBytes] = 0xFF;
            }
            std::uint32_t count = packetWords;
            if (fullPackets && packetWords < packetSize) {
                std::fill(buffer.begin() + 2 * std::ptrdiff_t{packetWords},
                          buffer.begin() + 2 * std::ptrdiff_t{packetSize}, 0xFF);
                count = packetSize;
            }
            attemptCount = 0;
            do {
                SendDataPacket(link, identity, writeBase + sent,
                               std::span<const std::uint8_t>(buffer.data(), 2 * std::size_t{count}),
                               0, shortPacketForm);
                lastAnswer = shortPacketForm ? AnswerAck : WaitAnswer(link, identity);
                if (++attemptCount > maxSendings) {
                    failed = true;
                    return false;
                }
            } while (lastAnswer == AnswerNack);
            if (lastAnswer != AnswerAck) {
                failed = true;
                return false;
            }
            sent += packetWords;
            window.progressSetPosition(progressBarId, static_cast<int>(sent));
            window.setControlText(
                IdStatusBox, format("%s  (0x%08X)   ", LoadString(110).c_str(), shownBase + sent));
            if (PollAbort()) {
                aborted = true;
                return false;
            }
        }
        return true;
    };

    if (changeSerialSpeed() && identify()) {
        fixAddresses();
        if (erase() && download()) {
            if (postUploadSelection != 0) {
                SelectBankProgram(link, postUploadSelection);
            }
            window.comboSelect(memoryTypeComboId, memoryType);
        }
    }

    std::int64_t end = clock.calendarSeconds();
    std::string timeLine;
    if (downloadStart) {
        std::string head = LoadString(failed || aborted ? 119 : 111);
        timeLine = format("%s %s", head.c_str(), elapsedText(*downloadStart, end).c_str());
        if (needsErasing()) {
            timeLine +=
                format(" (erased %s)", elapsedText(eraseStart.value_or(0), eraseEnd).c_str());
        }
    }
    std::string result;
    if (failed) {
        if (downloadStart) {
            std::string reason = failureReason(lastAnswer);
            std::uint32_t from = shownBase + sent;
            result = sent != 0
                         ? format("{0x%X words %s}\n%s (@ [0x%X - 0x%X[ )", sent, timeLine.c_str(),
                                  reason.c_str(), from, from + packetWords - 1)
                         : format("{%s}\n%s (@ [0x%X - 0x%X[ )", timeLine.c_str(), reason.c_str(),
                                  from, from + packetWords - 1);
        } else {
            result = format("%s\n%s", fileName.c_str(), LoadString(eraseStart ? 132 : 130).c_str());
        }
        if (attemptCount > 1) {
            result =
                format("%s\n%s", result.c_str(),
                       format(LoadString(139).c_str(), static_cast<int>(attemptCount)).c_str());
        }
    } else if (aborted) {
        result = downloadStart ? format("Update aborted by user: 0x%X of 0x%X words written\n%s",
                                        sent, words, timeLine.c_str())
                               : format("%s\nUpdate aborted by user while erasing: nothing written",
                                        fileName.c_str());
    } else {
        result = format("0x%X words %s", words, timeLine.c_str());
    }
    window.setControlText(IdStatusBox, result);
    file.close();
    window.showControl(progressBarId, false);
    link.FreeSysExBuffers();
}

void LoaderDialog::WaitWithProgress(std::uint32_t milliseconds, std::optional<int> progressBarId) {
    DialogHost& window = host();
    if (progressBarId) {
        window.showControl(*progressBarId, true);
        window.progressSetRange(*progressBarId, 0, static_cast<int>(milliseconds / 1000));
        window.progressSetPosition(*progressBarId, 1);
        window.progressSetStep(*progressBarId, 1);
    }
    Clock& clock = systems.clock;
    std::uint32_t start = clock.milliseconds();
    std::uint32_t secondsShown = 0;
    for (std::uint32_t elapsed = 0; elapsed < milliseconds;
         elapsed = clock.milliseconds() - start) {
        while (progressBarId && elapsed / 1000 > secondsShown) {
            ++secondsShown;
            window.progressStepIt(*progressBarId);
        }
    }
    if (progressBarId) {
        window.showControl(*progressBarId, false);
    }
}

bool LoaderDialog::PollAbort() {
    if (host().takeOneMessage() != PendingMessage::EscapeKey) {
        return false;
    }
    return host().messageBox("Abort update process ?", "", MessageButtons::OkCancel,
                             MessageIcon::None) == MessageResult::Ok;
}

} // namespace boardload
