#include "saving/replace_file.h"

#include "saving/file_calls.h"

#include <cerrno>
#include <cstdio>
#include <random>

namespace saving {

namespace {

// Tries at names of their own before giving up on a folder full of our temporary files.
constexpr int NameAttempts = 100;
// Of the target's name in the temporary one: enough to tell whose it is, and short enough that
// a long name still leaves room for the rest.
constexpr std::size_t NameKept = 64;

// A hidden name beside the target, with the target's name in it, so that a file left over after
// a power cut tells what it was meant to become.
std::string temporaryName(const std::string& target) {
    thread_local std::mt19937 random(std::random_device{}());
    const std::size_t folderEnd = target.find_last_of(system::FolderSeparators);
    const std::size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    return target.substr(0, nameStart) + "." + target.substr(nameStart, NameKept) + suffix;
}

// The temporary file, removed on every path but the one that puts it in place.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!name.empty()) {
            system::removeFile(name);
        }
    }

    bool create(const std::string& target, int& error) {
        for (int attempt = 0; attempt < NameAttempts; ++attempt) {
            const std::string candidate = temporaryName(target);
            handle = system::createNew(candidate, target, error);
            if (handle != system::NoFile) {
                name = candidate;
                return true;
            }
            if (error != EEXIST) {
                return false;
            }
        }
        return false;
    }
    // Closes the file, whatever happens.
    bool write(std::span<const std::uint8_t> bytes, int& error) {
        const bool written = system::writeAll(handle, bytes, error);
        int closeError = 0;
        const bool synced = system::syncAndClose(handle, closeError);
        handle = system::NoFile;
        if (written && !synced) {
            error = closeError;
        }
        return written && synced;
    }
    bool moveOver(const std::string& target, int& error) {
        if (!system::moveOver(name, target, error)) {
            return false;
        }
        name.clear();
        return true;
    }

private:
    std::string name;
    system::Handle handle = system::NoFile;
};

} // namespace

SaveResult replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string target = system::savedFile(path);
    TemporaryFile temporary;
    int error = 0;
    if (!temporary.create(target, error)) {
        return {SaveFailure::Create, error};
    }
    if (!temporary.write(bytes, error)) {
        return {SaveFailure::Write, error};
    }
    if (!temporary.moveOver(target, error)) {
        return {SaveFailure::Replace, error};
    }
    return {};
}

} // namespace saving
