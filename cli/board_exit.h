#pragma once
// How the board commands (identify, upload, reboot) end: their exit codes, and for each outcome of
// the loader's operations the exit code and the name the --json summary gives it. ExitOk and
// ExitUsage are those of every subcommand.

#include "boardload/operation_result.h"
#include "cli/exit_codes.h"

namespace tonquill {

constexpr int ExitLinkFailed = 2; // the link cannot be opened (or the named device is missing)
constexpr int ExitNoBoard = 3;    // no board answered
constexpr int ExitRefused = 4;    // the file or address checks refused, or a question was declined
constexpr int ExitTransferFailed = 5; // the transfer failed; the status text says why
constexpr int ExitAborted = 6;        // aborted by the user (Ctrl-C)

struct BoardEnd {
    int exitCode;
    // The summary's "outcome": scripts rely on these names, so they stay as they are.
    const char* outcome;
};

// The end an outcome makes of the command.
BoardEnd boardEnd(boardload::Outcome outcome);

// LINK fits several devices: nothing ran.
constexpr BoardEnd UsageEnd{ExitUsage, "usage_error"};

// What a command stopped by Ctrl-C during the detection says on stderr.
constexpr const char* StoppedLookingText = "Stopped by Ctrl-C while looking for the board.";

// The table for `tonquill --help`.
extern const char* const BoardExitCodesHelp;

} // namespace tonquill
