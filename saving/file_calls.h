#pragma once
// The calls of the system that a save makes, each system in a file of its own
// (file_calls_posix.cpp, file_calls_windows.cpp). Errors come back as errno values.

#include <cstdint>
#include <span>
#include <string>

namespace saving::system {

// A file opened for writing.
using Handle = std::intptr_t;
constexpr Handle NoFile = -1;

// The characters that end a path's folder part.
extern const char* const FolderSeparators;

// The file a save to path replaces: for a symbolic link, the file it leads to.
std::string savedFile(const std::string& path);
// Makes a file at path that must not exist yet, open for writing, with the permissions (and,
// where the system lets us, the owner) of the file `like`, or those of a new file when there is
// none. NoFile on failure, EEXIST when a file of that name is there.
Handle createNew(const std::string& path, const std::string& like, int& error);
bool writeAll(Handle file, std::span<const std::uint8_t> bytes, int& error);
// Puts the file's bytes on the disk and closes it, also when that fails.
bool syncAndClose(Handle file, int& error);
// Renames from to to, replacing what is there, and makes the rename last.
bool moveOver(const std::string& from, const std::string& to, int& error);
void removeFile(const std::string& path);

} // namespace saving::system
