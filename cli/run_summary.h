#pragma once
// --json: one object on stdout at the end of a board command, for build systems and scripts.

#include "boardload/protocol.h"

#include <cstdio>
#include <optional>
#include <string>

namespace tonquill {

struct RunSummary {
    // The board that answered the last identification, if any.
    std::optional<boardload::BoardIdentity> board;
    std::string description;
    std::string result;
    std::uint32_t wordsWritten = 0;
    double elapsedSeconds = 0;
    std::string outcome; // the stable name of how the command ended
    int exitCode = 0;
};

void writeJson(std::FILE* out, const RunSummary& summary);
// The summary's object on one line, these members (each "name": value, joined by commas) first.
std::string jsonObject(const RunSummary& summary, const std::string& leadingMembers = {});

// The board's members of a summary: "code", "device", "model" and "version", null without one.
std::string jsonBoardFields(const std::optional<boardload::BoardIdentity>& board);

} // namespace tonquill
