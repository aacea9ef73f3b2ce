#pragma once
// Runs the built `tonquill` executable as a child process and collects what it said.

#include <filesystem>
#include <string>
#include <vector>

namespace tonquill::test {

struct RunResult {
    int exitCode = -1; // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

RunResult runTonquillProcess(const std::vector<std::string>& args);

// Runs the program arguments[0] with stdin empty and stdout and stderr into the files, to its
// end; false when it cannot start. exitCode stays -1 when it did not exit normally. One file
// for each system: run_to_files_posix.cpp, run_to_files_windows.cpp.
bool runToFiles(const std::vector<std::string>& arguments, const std::string& outPath,
                const std::string& errPath, int& exitCode);

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return (dir / name).string(); }
    const std::filesystem::path& root() const { return dir; }

private:
    std::filesystem::path dir;
};

} // namespace tonquill::test
