#include "bench/console_upload.h"

#include "boardload/disk_files.h"
#include "boardload/loader_session.h"
#include "cli/console_view.h"

#include <chrono>

namespace bench {

UploadOutcome uploadOnConsole(boardload::LinkSystems& systems, const std::string& path,
                              std::FILE* out) {
    tonquill::ConsoleStreams streams = tonquill::ConsoleStreams::standard();
    streams.out = out;
    tonquill::ConsoleOptions options;
    options.goAhead = true;
    tonquill::ConsoleView view(streams, options, systems.clock);
    boardload::DiskFileStore files;
    boardload::LoaderSession loader(systems, files, view);
    loader.start([&] { return loader.lookForDevices().selector; });
    loader.chooseFile(path);
    view.startEcho(true);

    const auto start = std::chrono::steady_clock::now();
    loader.update();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {view.transferResult().value_or(loader.shownStatus()), took.count()};
}

} // namespace bench
