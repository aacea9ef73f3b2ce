#include "testing/full_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace saving::testing {

namespace {

constexpr const char* FillerName = "filler";

std::string failed(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The first call leaves the main thread in a mount namespace of its own, whose mounts reach
// nothing outside it; empty when that worked.
const std::string& ownMountNamespace() {
    static const std::string whyNot = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) {
            return failed("cannot have a mount namespace of its own (needs root)");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return failed("cannot keep its mounts to itself");
        }
        return {};
    }();
    return whyNot;
}

} // namespace

FullFolder::FullFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "full_folder.XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
        whyNot = failed("cannot make a folder");
        return;
    }
    folder = name;
    whyNot = ownMountNamespace();
    if (!whyNot.empty()) {
        return;
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        whyNot = failed("cannot mount a tmpfs");
        return;
    }
    mounted = true;
}

FullFolder::~FullFolder() {
    if (mounted) {
        ::umount2(folder.c_str(), MNT_DETACH);
    }
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void FullFolder::fill() {
    const int file =
        ::open(path(FillerName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return;
    }
    // Whole pages first, then byte by byte into the last one.
    const std::string page(4096, 'f');
    for (std::size_t size : {page.size(), std::size_t{1}}) {
        while (::write(file, page.data(), size) > 0) {
        }
    }
    ::close(file);
}

std::vector<std::string> FullFolder::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != FillerName) {
            found.push_back(entry.path().filename().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace saving::testing
