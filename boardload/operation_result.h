#pragma once
// What the loader's operations leave beside the texts they show: the detection, the Update with
// its look for the board after a firmware image, the Reboot and the About box's identity query.
// Each result says what happened and carries the figures its texts are made from, so that a face
// decides from them and never from a text.

#include "boardload/fileanalysis.h"
#include "boardload/protocol.h"

#include <cstdint>
#include <optional>

namespace boardload {

// How an operation ended; the comments name the operations that leave each.
enum class Outcome {
    BoardFound,     // detection, identity query: a board answered the identity request
    NoBoard,        // no board answered (also a transfer that never reached its board)
    LinkFailed,     // the link could not be opened
    Written,        // Update: the whole file is in the board
    Refused,        // Update: a file or address check refused it; nothing was sent
    Declined,       // Update: a question was answered with its refusing button
    TransferFailed, // Update: the transfer stopped, see TransferFailure; Reboot: no buffer for it
    Aborted,        // Update: the user confirmed the abort
    RebootSent,     // Reboot: the request went out (its send is not examined)
    // The look for the board after a firmware image, by the versions before and after.
    FirmwareUpgraded,
    FirmwareDowngraded,
    FirmwareUnchanged,
    BoardNotFoundAgain,
    // The wait for the restarting board was ended by a cancel request: nothing was looked for.
    RestartNotChecked,
    // Detection: a cancel request (Ctrl-C on the console) ended it before a board answered.
    Stopped,
};

// What the detection or the identity query found.
struct IdentityResult {
    Outcome outcome;          // BoardFound, NoBoard, LinkFailed or Stopped
    BoardIdentity identity{}; // the reply; its 0xFF values without one
    bool operator==(const IdentityResult&) const = default;
};

// The step of the transfer that failed.
enum class TransferStep {
    File,           // the file could not be opened, or is too large to address
    SpeedChange,    // the serial link did not open again at 115200 baud
    Identification, // no identity reply
    Erasure,
    Download,
};

struct TransferFailure {
    TransferStep step = TransferStep::File;
    // The last answer: the board's code (AnswerAbort is its abort status, AnswerNack after the
    // last sending allowed), AnswerTimeout when none came in time; none where no answer was
    // awaited (the file could not be read, the link did not open again).
    std::optional<AnswerCode> answer = std::nullopt;
    // Sendings of the erase command or packet that failed.
    std::uint32_t attempts = 0;
    bool operator==(const TransferFailure&) const = default;
};

// The look for the board once it has started a new firmware.
struct FirmwareRestart {
    Outcome outcome = Outcome::BoardNotFoundAgain;
    // As the board reported them; none where it reported none.
    std::optional<FirmwareVersion> before = std::nullopt;
    std::optional<FirmwareVersion> after = std::nullopt;
    bool operator==(const FirmwareRestart&) const = default;
};

struct UpdateResult {
    Outcome outcome;
    // With TransferFailed, and with NoBoard when the transfer found no board.
    std::optional<TransferFailure> failure = std::nullopt;
    std::uint32_t words = 0;        // in the file
    std::uint32_t wordsWritten = 0; // accepted by the board
    // Whole seconds of the calendar clock, as the result line shows them; none for a step that
    // did not end.
    std::optional<std::int64_t> eraseSeconds = std::nullopt;
    std::optional<std::int64_t> downloadSeconds = std::nullopt;
    // Sent on every channel after the upload.
    std::optional<BankSelection> bankSelection = std::nullopt;
    // After a firmware image, whether or not its transfer succeeded.
    std::optional<FirmwareRestart> restart = std::nullopt;
};

// The firmware version an identification left, none when it left none.
std::optional<FirmwareVersion> firmwareOf(const BoardState& board);

// How the firmware changed from before (none: not known) to after.
Outcome firmwareChange(const std::optional<FirmwareVersion>& before, FirmwareVersion after);

} // namespace boardload
