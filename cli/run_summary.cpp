#include "cli/run_summary.h"

#include "boardload/text_format.h"
#include "cli/json_text.h"

namespace tonquill {

void writeJson(std::FILE* out, const RunSummary& summary) {
    std::string board = "\"code\": null, \"device\": null, \"model\": null, \"version\": null";
    if (summary.board) {
        const boardload::BoardIdentity& id = *summary.board;
        board = boardload::format("\"code\": %u, \"device\": %u, \"model\": %u, \"version\": %s",
                                  id.code, id.device, id.model,
                                  jsonText(boardload::versionText(id.version)).c_str());
    }
    std::fprintf(out,
                 "{%s, \"description\": %s, \"result\": %s, \"wordsWritten\": %lu, "
                 "\"elapsedSeconds\": %.3f, \"outcome\": %s, \"exitCode\": %d}\n",
                 board.c_str(), jsonText(summary.description).c_str(),
                 jsonText(summary.result).c_str(), static_cast<unsigned long>(summary.wordsWritten),
                 summary.elapsedSeconds, jsonText(summary.outcome).c_str(), summary.exitCode);
    std::fflush(out);
}

} // namespace tonquill
