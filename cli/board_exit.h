#pragma once
// Exit codes of the board commands (identify, upload, reboot). ExitOk and ExitUsage are those of
// every subcommand.

#include "subcommand.h"

namespace tonquill {

constexpr int ExitLinkFailed = 2; // the link cannot be opened (or the named device is missing)
constexpr int ExitNoBoard = 3;    // no board answered
constexpr int ExitRefused = 4;    // the file or address checks refused, or a question was declined
constexpr int ExitTransferFailed = 5; // the transfer failed; the status text says why
constexpr int ExitAborted = 6;        // aborted by the user (Ctrl-C)

// The table for `tonquill --help`.
extern const char* const BoardExitCodesHelp;

} // namespace tonquill
