#pragma once
// `tonquill upload` to several boards at once: every board `identify --scan` finds (--all), or
// each board LINK names by hand. Each board gets its own systems, link and loader session on a
// thread of its own, all running side by side and sharing nothing but the console's lines and
// Ctrl-C; a board that fails does not stop the others.

#include "cli/board_exit.h"
#include "cli/board_scan.h"
#include "cli/board_session.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tonquill {

struct BatchBoard {
    std::string name;                    // as its lines and its summary name it
    LinkChoice link;                     // its one device
    std::optional<ScannedDevice> device; // as the scan found it
};

// The boards LINK names by hand, in the order given.
std::vector<BatchBoard> boardsNamed(const LinkChoice& link);

// The boards a scan finds, looking again (as --wait does) until `expect` boards answered, or
// until one did when expect is 0. None, with the exit code, when the look ended without
// enough of them (the reason has been printed).
std::optional<std::vector<BatchBoard>> boardsFound(const BoardCommandOptions& options,
                                                   std::size_t expect, int& exitCode);

// What one board's upload does with its session, from the start to how it ended and why.
using BoardUpload = std::function<std::pair<BoardEnd, std::string>(BoardSession& session)>;

// Runs the upload on every board at once, then prints a line for each board with its result
// line and the count of boards updated and failed (with --json an object for each board
// instead). Returns 0 when every board was updated, else the exit code of the first board in
// the boards' order that was not.
int uploadToEach(const BoardCommandOptions& options, const std::vector<BatchBoard>& boards,
                 const BoardUpload& upload);

} // namespace tonquill
