#pragma once
// What `tonquill upload` does on one board, through its session from the start: the file chosen,
// the destination, memory type and packet size given, the Update, and how it ended with the
// text that says why. The same on every board of an upload to several.

#include "cli/board_exit.h"
#include "cli/board_session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tonquill {

struct UploadRequest {
    std::string path;
    std::optional<std::string> address; // as the user typed it; none: the file's proposal
    std::optional<std::string> memory;  // "flash" or "ram"; none: as the board leaves it
    std::optional<std::uint32_t> packetWords;
};

std::pair<BoardEnd, std::string> uploadToBoard(BoardSession& session, const UploadRequest& request);

} // namespace tonquill
