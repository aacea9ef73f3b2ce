/*
 * Carries out a save's file steps with Win32 calls and turns the GetLastError codes it reports
 * back into errno values. The handle from createNew goes through writeAll to syncAndClose, which
 * must run before moveOver: the file is opened with no sharing, so Windows refuses to rename it
 * while it is open. Nothing but that handle links one call to the next.
 */
#include "saving/file_calls.h"

#include <cerrno>
#include <windows.h>

namespace saving::system {

namespace {

int errnoOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    // Both codes mean a taken name, and TemporaryFile::create tries another name only on EEXIST.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

HANDLE handleOf(Handle file) {
    return reinterpret_cast<HANDLE>(file);
}

} // namespace

const char* const FolderSeparators = "/\\";

std::string savedFile(const std::string& path) {
    return path;
}

Handle createNew(const std::string& path, const std::string& /*like*/, int& error) {
    // CREATE_NEW fails where a file of that name is; a new file takes the folder's permissions.
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = errnoOf(::GetLastError());
        return NoFile;
    }
    return reinterpret_cast<Handle>(file);
}

bool writeAll(Handle file, std::span<const std::uint8_t> bytes, int& error) {
    // WriteFile counts in a 32-bit DWORD, so a larger span goes out in pieces of at most 1 GiB:
    // 2.5 GiB takes writes of 1, 1 and 0.5. Casting the whole size instead would turn exactly 4
    // GiB into 0, and the loop would not end.
    constexpr std::size_t Chunk = 1u << 30;
    while (!bytes.empty()) {
        const auto size = static_cast<DWORD>(bytes.size() < Chunk ? bytes.size() : Chunk);
        DWORD written = 0;
        if (!::WriteFile(handleOf(file), bytes.data(), size, &written, nullptr)) {
            error = errnoOf(::GetLastError());
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

bool syncAndClose(Handle file, int& error) {
    const bool flushed = ::FlushFileBuffers(handleOf(file)) != 0;
    if (!flushed) {
        error = errnoOf(::GetLastError());
    }
    // The handle is closed even after a failed flush. The flush's error then stands, and a close
    // error is reported only when the flush went well.
    if (!::CloseHandle(handleOf(file)) && flushed) {
        error = errnoOf(::GetLastError());
        return false;
    }
    return flushed;
}

bool moveOver(const std::string& from, const std::string& to, int& error) {
    // Write-through: the call returns once the rename is on the disk.
    if (!::MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = errnoOf(::GetLastError());
        return false;
    }
    return true;
}

void removeFile(const std::string& path) {
    ::DeleteFileA(path.c_str());
}

} // namespace saving::system
