/*
 * Runs one upload on several boards at once and reports them together. The list of boards comes
 * from the links named in the options or from a scan, with unique names in both cases.
 * uploadToEach then gives each board a thread and a session of its own, which share the status
 * lines and the interrupt, and prints the results in list order after the threads are joined.
 */
#include "cli/batch_upload.h"

#include "boardload/json_text.h"
#include "cli/batch_interrupt.h"
#include "cli/board_lines.h"
#include "cli/counted.h"
#include "cli/one_line.h"
#include "cli/run_summary.h"
#include "cli/terminal.h"

#include <cstdio>
#include <map>
#include <thread>

namespace tonquill {

namespace {

// Names that two boards share get the board's place among them.
void makeNamesUnique(std::vector<BatchBoard>& boards) {
    std::map<std::string, int> seen;
    for (BatchBoard& board : boards) {
        // A name's count starts at zero, so its first holder keeps the name as it is: A, B, A
        // becomes A, B, A #2.
        if (const int count = ++seen[board.name]; count > 1) {
            board.name += " #" + std::to_string(count);
        }
    }
}

struct BoardResult {
    BoardEnd end = UsageEnd;
    std::string result;
    RunSummary summary;
};

// A board named by its link carries no device, so its three device members are written as null and
// the object has the same keys either way.
std::string jsonBoardMembers(const BatchBoard& board) {
    const std::string devices = board.device ? jsonDeviceMembers(*board.device)
                                             : "\"midiOutput\": null, \"midiInput\": null, "
                                               "\"serialPort\": null";
    return "\"board\": " + boardload::jsonText(board.name) + ", " + devices;
}

} // namespace

std::vector<BatchBoard> boardsNamed(const LinkChoice& link) {
    std::vector<BatchBoard> boards;
    for (const LinkChoice& choice : link.eachBoard()) {
        boards.push_back({choice.serial() ? choice.serialPath : choice.midiOut, choice, {}});
    }
    makeNamesUnique(boards);
    return boards;
}

// Sets exitCode only when it returns nothing; on success the caller's value is left alone.
std::optional<std::vector<BatchBoard>> boardsFound(const BoardCommandOptions& options,
                                                   std::size_t expect, int& exitCode) {
    BoardCommandOptions scanning = options;
    scanning.json = true; // the scan's own lines are not the upload's
    ScanResult found;
    {
        // The scanning session lives only in this block, so it is gone before the caller can open
        // sessions on the boards found.
        BoardSession session(scanning);
        // An expect of 0 still asks for one board.
        const std::size_t wanted = std::max<std::size_t>(expect, 1);
        const std::optional<BoardEnd> ended = session.start([&] {
            found = scanOnce(session);
            return found.boards.size() >= wanted;
        });
        for (const std::string& problem : found.problems) {
            session.note(problem);
        }
        if (ended) {
            exitCode = ended->exitCode;
            return std::nullopt;
        }
        // The "Only" text needs at least one board found and still too few, so expect is 2 or more
        // there.
        if (found.boards.size() < wanted) {
            session.note(found.boards.empty()
                             ? (found.tried == 0 ? session.noDevicesText()
                                                 : noBoardAnsweredText(found.tried))
                             : "Only " + counted(found.boards.size(), "board") + " of " +
                                   std::to_string(expect) + " answered.");
            exitCode = ExitNoBoard;
            return std::nullopt;
        }
    }
    std::vector<BatchBoard> boards;
    for (const FoundBoard& board : found.boards) {
        LinkChoice link;
        // The link is rebuilt from what the scan found: a serial path alone, or the output and
        // input numbers as text.
        if (board.device.comPort) {
            link.serialPath = board.device.serialPath;
        } else {
            link.midiOut = std::to_string(board.device.output);
            link.midiIn = std::to_string(board.device.input);
        }
        boards.push_back({board.device.comPort ? board.device.serialPath : board.device.outputName,
                          link, board.device});
    }
    makeNamesUnique(boards);
    return boards;
}

int uploadToEach(const BoardCommandOptions& options, const std::vector<BatchBoard>& boards,
                 const BoardUpload& upload) {
    // Sized before the threads start and not resized while they run: each thread writes just its
    // own element, so no lock is needed, and the elements are read after the joins.
    std::vector<BoardResult> results(boards.size());
    {
        std::vector<std::string> names;
        for (const BatchBoard& board : boards) {
            names.push_back(board.name);
        }
        // The lines and the interrupt are declared ahead of the threads because the sessions hold
        // pointers to them. Both are destroyed at the end of this block, before the results are
        // printed.
        BoardLines lines(names, stderr, takesControlSequences(stderr));
        BatchInterrupt interrupt;
        std::vector<std::thread> running;
        for (std::size_t i = 0; i < boards.size(); ++i) {
            // The index is captured by value, since the loop changes it while the threads run; the
            // rest is captured by reference and outlives the joins.
            running.emplace_back([&, i] {
                BoardCommandOptions own = options;
                own.link = boards[i].link;
                own.lines = &lines;
                own.board = i;
                own.interrupt = &interrupt;
                BoardSession session(own);
                auto [end, result] = upload(session);
                results[i] = {end, result, session.summary(end, result)};
            });
        }
        for (std::thread& thread : running) {
            thread.join();
        }
    }

    int exitCode = ExitOk;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const BoardResult& board = results[i];
        if (board.end.exitCode != ExitOk) {
            ++failed;
            // The first failure in list order decides the exit code, whichever board finished
            // first: if the second and third boards fail, the second one's code is returned.
            if (exitCode == ExitOk) {
                exitCode = board.end.exitCode;
            }
        }
        if (options.json) {
            std::printf("%s\n", jsonObject(board.summary, jsonBoardMembers(boards[i])).c_str());
        } else {
            const std::string result = board.result.empty() ? board.summary.result : board.result;
            std::printf("%s: %s\n", boards[i].name.c_str(), oneLine(result).c_str());
        }
    }
    const std::string count = counted(boards.size() - failed, "board") + " updated" +
                              (failed > 0 ? ", " + std::to_string(failed) + " failed" : "");
    // With JSON the count goes to stderr, so that stdout holds one object per board and nothing
    // else.
    if (options.json) {
        std::fprintf(stderr, "tonquill: %s\n", count.c_str());
    } else {
        std::printf("%s\n", count.c_str());
    }
    std::fflush(stdout);
    return exitCode;
}

} // namespace tonquill
