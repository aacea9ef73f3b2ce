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

void writeJson(std::FILE* out, const RunSummary& summary) {
    const std::string board = jsonBoardFields(summary.board);
    std::fprintf(out,
                 "{%s, \"description\": %s, \"result\": %s, \"wordsWritten\": %lu, "
                 "\"elapsedSeconds\": %.3f, \"outcome\": %s, \"exitCode\": %d}\n",
                 board.c_str(), boardload::jsonText(summary.description).c_str(),
                 boardload::jsonText(summary.result).c_str(),
                 static_cast<unsigned long>(summary.wordsWritten), summary.elapsedSeconds,
                 boardload::jsonText(summary.outcome).c_str(), summary.exitCode);
    std::fflush(out);
}

} // namespace tonquill
