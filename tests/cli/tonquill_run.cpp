#include "tests/cli/tonquill_run.h"

#include "testing/upload_files.h"

#include <fstream>
#include <iterator>

namespace tonquill::test {
namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
#ifdef _WIN32
    // The program's standard streams are text streams, whose lines end in CR LF on Windows;
    // the tests read them as Linux writes them.
    for (std::size_t cr = text.find("\r\n"); cr != std::string::npos; cr = text.find("\r\n", cr)) {
        text.erase(cr, 1);
    }
#endif
    return text;
}

} // namespace

TempDir::TempDir() : dir(boardload::testing::freshTempFolder("tonquill_test.")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

RunResult runTonquillProcess(const std::vector<std::string>& args) {
    // Output goes to files rather than pipes, so a chatty child can never block on a full pipe.
    const TempDir capture;
    const std::string outPath = capture.path("stdout");
    const std::string errPath = capture.path("stderr");
    std::vector<std::string> arguments = {TONQUILL_EXE};
    arguments.insert(arguments.end(), args.begin(), args.end());

    RunResult result;
    if (!runToFiles(arguments, outPath, errPath, result.exitCode)) {
        result.err = "cannot start " TONQUILL_EXE;
        return result;
    }
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

} // namespace tonquill::test
