// tonquill_many_boards [--kib N] [--boards 1,2,4,8]: `tonquill upload` to 1, 2, 4 and 8 boards at
// once, each a simulated board in this process behind a MIDI cable's speed in real time: the
// wall time of each batch against one board's, and the process's CPU time. The lines of the
// upload itself go to stdout (the JSON objects); the figures to stderr.

#include "cli/batch_upload.h"
#include "cli/board_upload.h"
#include "testing/upload_files.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Uploads to several simulated boards at once, timed"};
    std::size_t kib = 32;
    std::vector<std::size_t> counts = {1, 2, 4, 8};
    app.add_option("--kib", kib, "The bank's size in KiB");
    app.add_option("--boards", counts, "The numbers of boards, one batch each")->delimiter(',');
    CLI11_PARSE(app, argc, argv);

    boardload::testing::TempFolder folder;
    boardload::testing::Bytes bank = boardload::testing::bankFile(0x80000);
    bank.resize(kib * 1024, 0x5A);
    tonquill::UploadRequest request;
    request.path = folder.write("bench.TQB", bank);

    tonquill::BoardCommandOptions options;
    options.link.simulated = true; // a MIDI cable's speed unless told otherwise
    options.yes = true;
    options.json = true;
    double single = 0;
    for (const std::size_t count : counts) {
        std::vector<tonquill::BatchBoard> boards;
        for (std::size_t i = 0; i < count; ++i) {
            boards.push_back({"board " + std::to_string(i + 1), options.link, {}});
        }
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const int code = tonquill::uploadToEach(options, boards, [&](tonquill::BoardSession& s) {
            return tonquill::uploadToBoard(s, request);
        });
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        // The first batch is the measure of the others: one board, as the default has it.
        if (single == 0) {
            single = wall.count();
        }
        std::fprintf(stderr, "boards=%zu exit=%d wall=%.2f s ratio=%.3f cpu=%.2f s\n", count, code,
                     wall.count(), wall.count() / single, cpuSeconds() - cpuBefore);
    }
    return 0;
}
