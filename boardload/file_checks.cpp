// The session's operations on the chosen file: its checks when chosen, its state shown, and the
// checks and questions before an Update.

#include "boardload/fileanalysis.h"
#include "boardload/flashmap.h"
#include "boardload/loader_session.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"

namespace boardload {

void LoaderSession::chooseFile(const std::string& path) {
    filePath = path;
    InspectChosenFile();
    RefreshFileState(proposeFromHeader);
}

void LoaderSession::ProposeDestination(std::uint32_t address) {
    destinationAddress = address;
    showDestinationText(format("0x%lx", static_cast<unsigned long>(address)));
}

void LoaderSession::InspectChosenFile() {
    bool firmware = false;
    if (std::unique_ptr<File> file = files.open(filePath, ShareMode::DenyNone)) {
        firmware = isFirmwareImage(*file);
        if (firmware && firmwareWordSum(*file) != 0) {
            Warn(text(Text::BadChecksum), text(Text::WarningCaption), MessageButtons::Ok);
        }
    }
    if (std::unique_ptr<File> file = files.open(filePath, ShareMode::DenyNone)) {
        if (isPresetFile(*file)) {
            ProposeDestination(presetFileAddress);
        }
    }
    if (firmware) {
        ProposeDestination(0);
    }
}

bool LoaderSession::RefreshFileState(unsigned flags) {
    face.showFileName(filePath.empty() ? text(Text::NoFileSelected) : shortenedPath(filePath));
    if (filePath.empty()) {
        showStatus(text(Text::ChooseFileFirst));
    } else if (std::optional<FileStatus> status = files.status(filePath)) {
        showStatus(format(text(Text::FileSize).c_str(), static_cast<unsigned>(status->size / 2)) +
                   formatLocalTime(status->modificationTime, "%A, %B %d, %Y"));
    } else {
        showStatus(text(Text::FileProblem));
    }
    face.showBoard(boardInfoText);
    memoryTypeIndex = memoryTypeShown;

    if ((flags & validateDestination) != 0) {
        DestinationCheck check =
            checkDestinationText(destinationShown, destinationAddress, memoryTypeIndex);
        switch (check.verdict) {
        case DestinationVerdict::NotHex:
            Warn(text(Text::AddressNotHex), text(Text::ErrorCaption), MessageButtons::Ok);
            return false;
        case DestinationVerdict::NotSectorStart:
            Warn(text(Text::AddressNotSectorStart), text(Text::DestinationErrorCaption),
                 MessageButtons::Ok);
            return false;
        case DestinationVerdict::Accepted:
            destinationAddress = check.address;
            showDestinationText(check.normalisedText);
            break;
        }
    }
    if ((flags & proposeFromHeader) != 0 && !filePath.empty()) {
        if (std::unique_ptr<File> file = files.open(filePath, ShareMode::DenyWrite)) {
            if (std::optional<std::uint32_t> proposal = proposeDestinationFromHeader(*file)) {
                ProposeDestination(*proposal);
            }
        }
    }
    return true;
}

bool LoaderSession::CheckBeforeUpdate() {
    firmwareUpdatePending = false;
    std::unique_ptr<File> file = files.open(filePath, ShareMode::DenyNone);
    if (!file) {
        return stopUpdate(Outcome::Refused);
    }
    // As the transfer counts them: an odd last byte takes a word of its own.
    const std::uint64_t words = (file->length() + 1) / 2;
    bool firmware = isFirmwareImage(*file);
    bool downgrade = false;
    if (firmware) {
        if (std::optional<FirmwareVersion> version = readFirmwareVersion(*file)) {
            fileFwMajor = version->major;
            fileFwMinor = version->minor;
            downgrade = fileFwMajor < board.boardFwMajor ||
                        (fileFwMajor == board.boardFwMajor && fileFwMinor < board.boardFwMinor);
        }
        if (firmwareWordSum(*file) != 0 &&
            Warn(text(Text::BadChecksumQuestion), text(Text::WarningCaption),
                 MessageButtons::OkCancel) == MessageResult::Cancel) {
            return stopUpdate(Outcome::Declined);
        }
    }
    file.reset();
    // Asked last: the address rules may move a firmware image to 0.
    return CheckAddressRules(firmware, downgrade) && CheckFitsMemory(words);
}

bool LoaderSession::CheckFitsMemory(std::uint64_t words) {
    // Past its end the erasure would wrap onto the flash's first sectors.
    if (fitsMemory(words, destinationAddress, memoryTypeIndex)) {
        return true;
    }
    Warn(format(text(Text::BeyondFlashEnd).c_str(), static_cast<unsigned long long>(words),
                static_cast<unsigned long>(destinationAddress),
                static_cast<unsigned long>(FlashEnd)),
         text(Text::OperationCanceledCaption), MessageButtons::Ok);
    return stopUpdate(Outcome::Refused);
}

bool LoaderSession::CheckAddressRules(bool firmware, bool downgrade) {
    if (firmware && destinationAddress == 0) {
        if (!board.firmwareUpdateAllowed) {
            Warn(text(Text::FirmwareUpdateNotSupported), text(Text::OperationCanceledCaption),
                 MessageButtons::Ok);
            return stopUpdate(Outcome::Refused);
        }
        std::string question = text(Text::ConfirmFirmwareUpdate);
        if (downgrade) {
            question += '\n';
            question += format(text(Text::MaybeDowngrade).c_str(), board.boardFwMajor,
                               board.boardFwMinor, fileFwMajor, fileFwMinor);
        }
        if (Warn(question, text(Text::WarningCaption), MessageButtons::OkCancel) !=
            MessageResult::Ok) {
            return stopUpdate(Outcome::Declined);
        }
        firmwareUpdatePending = true;
        return true;
    }
    if (!firmware) {
        if (destinationAddress < lowestDataAddress) {
            Warn(text(Text::DataInFirmwareArea), text(Text::OperationCanceledCaption),
                 MessageButtons::Ok);
            return stopUpdate(Outcome::Refused);
        }
        return true;
    }
    if (!board.firmwareUpdateAllowed) {
        return Warn(text(Text::FirmwareAwayFromZero), text(Text::WarningCaption),
                    MessageButtons::OkCancel) == MessageResult::Ok ||
               stopUpdate(Outcome::Declined);
    }
    switch (Warn(text(Text::FirmwareAwayFromZeroChoice), text(Text::WarningCaption),
                 MessageButtons::AbortRetryIgnore)) {
    case MessageResult::Retry:
        ProposeDestination(0);
        firmwareUpdatePending = true;
        return true;
    case MessageResult::Ignore:
        return true;
    default:
        return stopUpdate(Outcome::Declined);
    }
}

} // namespace boardload
