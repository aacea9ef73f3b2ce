#include "saving/file_calls.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace saving::system {

const char* const FolderSeparators = "/";

std::string savedFile(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    // A link that leads nowhere is replaced itself.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

Handle createNew(const std::string& path, const std::string& like, int& error) {
    struct stat old {};
    const bool replacing = ::stat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A new file's permissions are those the user's umask leaves.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            replacing ? S_IRUSR | S_IWUSR : 0666);
    if (file < 0) {
        error = errno;
        return NoFile;
    }
    if (replacing) {
        // Only root may give a file away; anyone else's save stays their own, and then without
        // the set-id bits of someone else's file. The permissions go on after the owner, whose
        // change clears those bits.
        const bool ownerKept = ::fchown(file, old.st_uid, old.st_gid) == 0;
        ::fchmod(file, old.st_mode & (ownerKept ? 07777 : 0777));
    }
    return file;
}

bool writeAll(Handle file, std::span<const std::uint8_t> bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(file), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool syncAndClose(Handle file, int& error) {
    const int descriptor = static_cast<int>(file);
    const bool synced = ::fsync(descriptor) == 0;
    if (!synced) {
        error = errno;
    }
    // Some file systems tell of a failed write only when the file is closed.
    if (::close(descriptor) != 0 && synced) {
        error = errno;
        return false;
    }
    return synced;
}

bool moveOver(const std::string& from, const std::string& to, int& error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    // The new name lasts once the folder is on the disk too. The file is in place already, so
    // a folder that cannot be synced fails nothing.
    const std::size_t folderEnd = to.find_last_of('/');
    const std::string folder =
        folderEnd == std::string::npos ? "." : to.substr(0, folderEnd == 0 ? 1 : folderEnd);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
    return true;
}

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

} // namespace saving::system
