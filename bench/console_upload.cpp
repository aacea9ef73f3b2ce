#include "bench/console_upload.h"

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/resources.h"
#include "cli/console_host.h"

#include <chrono>

namespace bench {

UploadOutcome uploadOnConsole(boardload::LinkSystems& systems, const std::string& path,
                              std::FILE* out) {
    tonquill::ConsoleStreams streams = tonquill::ConsoleStreams::standard();
    streams.out = out;
    tonquill::ConsoleOptions options;
    options.goAhead = true;
    tonquill::ConsoleHost host(streams, options, systems.clock);
    systems.messages = &host;
    boardload::DiskFileStore files;
    boardload::LoaderDialog window(systems, files);
    host.open(window);
    boardload::LoaderSession& loader = window.session();
    loader.chooseFile(path);
    host.startEcho(true);

    const auto start = std::chrono::steady_clock::now();
    loader.update();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    systems.messages = nullptr;
    return {host.transferResult().value_or(host.controlText(boardload::IdStatusBox)), took.count()};
}

} // namespace bench
