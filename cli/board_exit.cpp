/*
 * Turns the outcome of a board operation into the exit code and summary name a command ends with,
 * and holds the help text for those codes. Several outcomes share a code, so the name is what
 * tells them apart: NoBoard and BoardNotFoundAgain both exit with 3.
 */
#include "cli/board_exit.h"

namespace tonquill {

BoardEnd boardEnd(boardload::Outcome outcome) {
    using boardload::Outcome;
    // There is no default, so a compiler that checks enum switches can point out an outcome added
    // without a case.
    switch (outcome) {
    case Outcome::BoardFound:
        return {ExitOk, "board_found"};
    case Outcome::Written:
        return {ExitOk, "written"};
    case Outcome::RebootSent:
        return {ExitOk, "reboot_sent"};
    case Outcome::FirmwareUpgraded:
        return {ExitOk, "firmware_upgraded"};
    case Outcome::FirmwareDowngraded:
        return {ExitOk, "firmware_downgraded"};
    case Outcome::FirmwareUnchanged:
        return {ExitOk, "firmware_unchanged"};
    case Outcome::LinkFailed:
        return {ExitLinkFailed, "link_failed"};
    case Outcome::NoBoard:
        return {ExitNoBoard, "no_board"};
    case Outcome::BoardNotFoundAgain:
        return {ExitNoBoard, "board_not_found_again"};
    case Outcome::Refused:
        return {ExitRefused, "refused"};
    case Outcome::Declined:
        return {ExitRefused, "declined"};
    case Outcome::TransferFailed:
        return {ExitTransferFailed, "transfer_failed"};
    case Outcome::Aborted:
        return {ExitAborted, "aborted"};
    case Outcome::RestartNotChecked:
        return {ExitAborted, "restart_not_checked"};
    case Outcome::Stopped:
        return {ExitAborted, "stopped"};
    }
    // Reached only by a value that no case lists; it ends as a failure, never as success.
    return {ExitTransferFailed, "transfer_failed"};
}

// The numbers are written out by hand and must change together with the Exit constants.
const char* const BoardExitCodesHelp =
    "Exit codes of identify, upload and reboot:\n"
    "  0  success\n"
    "  1  usage error\n"
    "  2  the link cannot be opened (or the named device is not there)\n"
    "  3  no board answered\n"
    "  4  the file or address checks refused, or a question was declined\n"
    "  5  the transfer failed (the status text says why)\n"
    "  6  aborted by the user (Ctrl-C)";

} // namespace tonquill
