#pragma once
// A folder on a file system with no room left, for the tests of saving on a full disk: a 64 KiB
// tmpfs in a mount namespace of this process's own, so that nothing outside sees it and nothing
// stays mounted after the test, even one that crashed. The programs a test starts from its main
// thread see it too. Mounting needs root; where it is refused, unavailable() tells why and the
// tests skip. Linux's only.

#include <filesystem>
#include <string>
#include <vector>

namespace saving::testing {

class FullFolder {
public:
    // Mounted and empty, with room still left.
    FullFolder();
    ~FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    // Why there is no such folder here; empty when there is.
    const std::string& unavailable() const { return whyNot; }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Fills the rest of the room; the files written before stay.
    void fill();
    // What the folder holds, sorted, without the file that fills it.
    std::vector<std::string> names() const;

private:
    std::filesystem::path folder;
    std::string whyNot;
    bool mounted = false;
};

} // namespace saving::testing
