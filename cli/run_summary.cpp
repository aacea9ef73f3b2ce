#include "cli/run_summary.h"

#include "boardload/json_text.h"
#include "boardload/text_format.h"

namespace tonquill {

std::string jsonBoardFields(const std::optional<boardload::BoardIdentity>& board) {
    if (!board) {
        return "\"code\": null, \"device\": null, \"model\": null, \"version\": null";
    }
    return boardload::format("\"code\": %u, \"device\": %u, \"model\": %u, \"version\": %s",
                             board->code, board->device, board->model,
                             boardload::jsonText(boardload::versionText(board->version)).c_str());
}

std::string jsonObject(const RunSummary& summary, const std::string& leadingMembers) {
    const std::string board = jsonBoardFields(summary.board);
    return boardload::format("{%s%s%s, \"description\": %s, \"result\": %s, \"wordsWritten\": %lu, "
                             "\"elapsedSeconds\": %.3f, \"outcome\": %s, \"exitCode\": %d}",
                             leadingMembers.c_str(), leadingMembers.empty() ? "" : ", ",
                             board.c_str(), boardload::jsonText(summary.description).c_str(),
                             boardload::jsonText(summary.result).c_str(),
                             static_cast<unsigned long>(summary.wordsWritten),
                             summary.elapsedSeconds, boardload::jsonText(summary.outcome).c_str(),
                             summary.exitCode);
}

void writeJson(std::FILE* out, const RunSummary& summary) {
    std::fprintf(out, "%s\n", jsonObject(summary).c_str());
    std::fflush(out);
}

} // namespace tonquill
