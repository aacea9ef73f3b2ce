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
