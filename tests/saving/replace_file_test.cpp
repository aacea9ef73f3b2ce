// Saving a file whole or not at all: what a save replaces, and what a failed save leaves.

#include "saving/replace_file.h"
#include "testing/upload_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#ifdef __linux__
#include "testing/full_folder.h"

#include <csignal>
#include <sys/resource.h>
#endif

namespace saving {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as empty, so an empty result does not prove that the file
// exists. Binary mode keeps line-end bytes as they are.
Bytes contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are in the
// file when this returns. An existing file is cut to the new length.
void put(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Sorted because a directory is listed in no particular order. Entries of subfolders are not
// included, just the subfolders' own names.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Much longer than NewBytes, so a save that wrote over the old file without shortening it would
// leave a tail of 0x5A.
const Bytes OldBytes(1000, 0x5A);
// Holds a zero byte and the bytes 0x0A, 0x0D and 0x1A, which a file opened in text mode on Windows
// would not carry through unchanged.
const Bytes NewBytes = {0xB9, 0xF6, 0x01, 0x00, 0x0A, 0x0D, 0x1A};

// Gives every test its own folder, made when the fixture is constructed and removed with all its
// contents at the end. That is why the tests can compare the complete list of names.
class ReplaceFile : public ::testing::Test {
protected:
    ~ReplaceFile() override { fs::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }

    fs::path folder = boardload::testing::freshTempFolder("replace_file_test.");
};

TEST_F(ReplaceFile, NewAndOldFilesHoldTheBytesAndNothingElse) {
    ASSERT_TRUE(replaceFile(path("new.bin"), NewBytes).ok());
    EXPECT_EQ(contents(path("new.bin")), NewBytes);
    put(path("old.bin"), OldBytes);
    ASSERT_TRUE(replaceFile(path("old.bin"), NewBytes).ok());
    EXPECT_EQ(contents(path("old.bin")), NewBytes);
    ASSERT_TRUE(replaceFile(path("empty.bin"), {}).ok());
    // file_size throws when the file is missing, so this also shows that saving no bytes still
    // creates a file.
    EXPECT_EQ(fs::file_size(path("empty.bin")), 0u);
    // The full listing is what reveals a temporary file left behind by any of the three saves.
    EXPECT_EQ(names(folder), (std::vector<std::string>{"empty.bin", "new.bin", "old.bin"}));
}

struct FailureCase {
    const char* what;
    const char* target; // in the test's folder
    // The step expected to fail, which tells a save that could not begin from one that failed when
    // putting the new file in place.
    SaveFailure failure;
};

TEST_F(ReplaceFile, FailureLeavesTheFolderAsItWas) {
    put(path("old.bin"), OldBytes);
    fs::create_directory(path("folder"));
    // Puts something in the folder whose survival can be checked after the attempt to save over
    // its name.
    put(path("folder/inside"), OldBytes);
    const FailureCase cases[] = {
        {"no such folder", "missing/new.bin", SaveFailure::Create},
        {"a folder of that name", "folder", SaveFailure::Replace},
    };
    for (const FailureCase& c : cases) {
        // The missing parent folder stops the save at creation. The name taken by a folder stops
        // it at the replacing step, by which time a temporary may exist and must be cleared away,
        // as the listing below checks.
        const SaveResult result = replaceFile(path(c.target), NewBytes);
        EXPECT_EQ(result.failure, c.failure) << c.what;
        EXPECT_NE(result.errorNumber, 0) << c.what;
        EXPECT_EQ(names(folder), (std::vector<std::string>{"folder", "old.bin"})) << c.what;
        EXPECT_EQ(contents(path("folder/inside")), OldBytes) << c.what;
    }
    // ENOENT is pinned for the missing folder alone; the other case is just required to report
    // some nonzero error.
    EXPECT_EQ(replaceFile(path("missing/new.bin"), NewBytes).errorNumber, ENOENT);
}

#ifndef _WIN32
TEST_F(ReplaceFile, ReplacedFileKeepsItsPermissions) {
    put(path("old.bin"), OldBytes);
    // Read and write for the owner, read for group and others, that is 0644. A replacement file
    // left with owner-only access would be noticed.
    fs::permissions(path("old.bin"), fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    // Read back from the file, so the comparison is with what the file system really stored.
    const fs::perms before = fs::status(path("old.bin")).permissions();
    ASSERT_TRUE(replaceFile(path("old.bin"), NewBytes).ok());
    EXPECT_EQ(fs::status(path("old.bin")).permissions(), before);
}

TEST_F(ReplaceFile, SymbolicLinkStaysAndItsFileIsReplaced) {
    put(path("real.bin"), OldBytes);
    // A relative target is resolved from the link's own folder, so the test does not depend on the
    // working directory.
    fs::create_symlink("real.bin", path("link.bin"));
    ASSERT_TRUE(replaceFile(path("link.bin"), NewBytes).ok());
    // is_symlink looks at the link itself without following it. Had the save replaced the link,
    // this would fail and real.bin would still hold the old bytes.
    EXPECT_TRUE(fs::is_symlink(path("link.bin")));
    EXPECT_EQ(contents(path("real.bin")), NewBytes);
    EXPECT_EQ(names(folder), (std::vector<std::string>{"link.bin", "real.bin"}));
}

#endif

// Linux's limits: the browser's files have no size limit and no file system to mount.
#ifdef __linux__
// A file system that takes the first bytes and refuses the rest: the file size limit, which
// also holds where no file system can be mounted.
TEST_F(ReplaceFile, WriteRefusedHalfwayLeavesTheOldFileAndNoTemporary) {
    put(path("old.bin"), OldBytes);
    const Bytes longer(5000, 0x33);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write that
    // passes the limit fails with EFBIG instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // Just the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit applies to the whole process, including any output file of the test run, so the
    // result is kept and examined after the old limit is back. Of the 5000 bytes at most 100 fit.
    const SaveResult result = replaceFile(path("old.bin"), longer);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(result.failure, SaveFailure::Write);
    EXPECT_EQ(result.errorNumber, EFBIG);
    EXPECT_EQ(contents(path("old.bin")), OldBytes);
    EXPECT_EQ(names(folder), std::vector<std::string>{"old.bin"});
}

TEST(ReplaceFileOnAFullDisk, OldFileStaysAndNoFileIsLeft) {
    testing::FullFolder full;
    // unavailable() returns the reason why no such folder could be set up; an empty string means
    // it can be used.
    if (!full.unavailable().empty()) {
        GTEST_SKIP() << "no full file system to save on: " << full.unavailable();
    }
    // Has to come before fill(), while there is still room for the old file.
    put(full.path("old.bin"), OldBytes);
    full.fill();
    // Covers both a name that exists and one that does not: the first must keep its bytes, the
    // second must not appear.
    for (const char* name : {"old.bin", "new.bin"}) {
        const SaveResult result = replaceFile(full.path(name), NewBytes);
        // Write, not Create: the failure is expected when the data is stored, after the file
        // itself could be made.
        EXPECT_EQ(result.failure, SaveFailure::Write) << name;
        EXPECT_EQ(result.errorNumber, ENOSPC) << name;
    }
    EXPECT_EQ(contents(full.path("old.bin")), OldBytes);
    EXPECT_EQ(full.names(), std::vector<std::string>{"old.bin"});
}
#endif

} // namespace
} // namespace saving
