#pragma once
// Exit codes shared by every subcommand of tonquill.

namespace tonquill {

constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;     // a bad command line: unknown name, value out of range
constexpr int ExitFileError = 2; // a file that cannot be opened, read or written

} // namespace tonquill
