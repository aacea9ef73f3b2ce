// The services the link and the dialogs rely on: clocks, files, text formatting.
#include "boardload/clock.h"
#include "boardload/disk_files.h"
#include "boardload/file.h"
#include "boardload/memory_files.h"
#include "boardload/text_format.h"
#include "testing/upload_files.h"
#include "testing/utc_time.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace boardload {
namespace {

// A deadline has passed only once the time is beyond it, not when they are equal. The last two
// cases are the ones a plain comparison of the two numbers gets wrong: 6 is 22 ms after
// 0xFFFFFFF0, though the smaller number.
TEST(ClockTest, DeadlinesHoldAcrossTheWrapOfTheMillisecondCount) {
    EXPECT_FALSE(deadlinePassed(100, 100));
    EXPECT_TRUE(deadlinePassed(101, 100));
    EXPECT_FALSE(deadlinePassed(0xFFFFFFF0u, 5)); // 21 ms before a deadline past the wrap
    EXPECT_TRUE(deadlinePassed(6, 0xFFFFFFF0u));
}

TEST(ClockTest, SimulatedTimeMovesByPollsAndRunsEventsInOrder) {
    // Each reading of milliseconds() moves the time on by 1000 microseconds; the calendar starts
    // at 500 seconds.
    SimulatedClock clock(1000, 500);
    std::vector<int> order;
    clock.at(3000, [&] { order.push_back(3); });
    clock.at(1000, [&] {
        order.push_back(1);
        clock.after(500, [&] { order.push_back(2); }); // due within the same advance
    });
    clock.at(3000, [&] { order.push_back(4); }); // same time: scheduling order
    // This reading is what moves the time to 1000 and runs the first event. That one schedules
    // another for 1500, which must wait for the advance below.
    EXPECT_EQ(clock.milliseconds(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1}));
    clock.advance(2000);
    // The advance goes from 1000 to 3000: the nested event at 1500 runs first, then the two at
    // 3000 in the order they were scheduled.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(clock.hasPendingEvents());
    clock.advance(2'000'000);
    // The time is now 2,003,000 microseconds, so two whole seconds are added to 500 and the
    // fraction is dropped.
    EXPECT_EQ(clock.calendarSeconds(), 502);
}

TEST(ClockTest, SteadyClockAdvances) {
    SteadyClock clock;
    const std::uint32_t start = clock.milliseconds();
    // Spins until the count changes, so with a clock that stood still the test would hang rather
    // than fail.
    while (clock.milliseconds() == start) {
    }
    // Calendar time has to come from the system's date; seconds counted from the start of the
    // program or the machine would be far too small.
    EXPECT_GT(clock.calendarSeconds(), 1'600'000'000);
}

// The files of a disk and those handed over as bytes read alike.
struct StoredFile {
    std::string name; // the path, or the name in memory
    // Kept with the name so that the store lives as long as the case does; a File opened from it
    // is declared later and so goes first.
    std::unique_ptr<FileStore> store;
};

// Runs each case twice, the parameter choosing the store: false for a real file on disk, true for
// bytes in memory. A difference between the two stores shows up as one of the pair failing.
class FileTest : public ::testing::TestWithParam<bool> {
protected:
    bool inMemory() const { return GetParam(); }
    // "RD0123456789", last modified at that time.
    StoredFile image(std::int64_t modificationTime) const {
        if (inMemory()) {
            auto memory = std::make_unique<MemoryFileStore>();
            memory->put("image.bin", modificationTime,
                        std::vector<std::uint8_t>(imageBytes.begin(), imageBytes.end()));
            return {"image.bin", std::move(memory)};
        }
        const std::string path =
            folder.write("image.bin", testing::Bytes(imageBytes.begin(), imageBytes.end()));
        // The access time comes first in utimbuf. It is given a value of its own, so a store that
        // reported it as the modification time would be caught.
        utimbuf times{1'000'000'000, static_cast<std::time_t>(modificationTime)};
        EXPECT_EQ(::utime(path.c_str(), &times), 0);
        return {path, std::make_unique<DiskFileStore>()};
    }

    static constexpr std::string_view imageBytes = "RD0123456789";
    testing::TempFolder folder;
};

// The names replace the index in the test's full name, so a failure tells which store it was.
INSTANTIATE_TEST_SUITE_P(Stores, FileTest, ::testing::Values(false, true),
                         [](const auto& store) { return store.param ? "InMemory" : "OnDisk"; });

TEST_P(FileTest, ReadsSeeksAndKnowsItsLength) {
    StoredFile stored = image(0);
    const std::unique_ptr<File> file = stored.store->open(stored.name, ShareMode::DenyWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->length(), 12u);
    char buffer[8] = {};
    EXPECT_EQ(file->read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "RD");
    ASSERT_TRUE(file->seek(8));
    // Asks for 8 bytes at offset 8 of 12; the short count is the sign of the end, not an error.
    EXPECT_EQ(file->read(buffer, 8), 4u) << "fewer at the end of the file";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file->read(buffer, 1), 0u);
    // Seeking past the end succeeds and the read there gives nothing. The seek back to 0 then has
    // to work as usual: having met the end must not stick to the file.
    ASSERT_TRUE(file->seek(20));
    EXPECT_EQ(file->read(buffer, 1), 0u) << "nothing past the end";
    ASSERT_TRUE(file->seek(0));
    EXPECT_EQ(file->read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'R');
}

TEST_P(FileTest, MissingFilesDoNotOpen) {
    StoredFile stored = image(0);
    // On disk the folder exists and just the file is missing; the memory store knows plain names,
    // not paths.
    const std::string missing = inMemory() ? "missing" : folder.pathOf("missing");
    EXPECT_EQ(stored.store->open(missing, ShareMode::DenyNone), nullptr);
    EXPECT_EQ(stored.store->status(missing), std::nullopt);
    EXPECT_EQ(stored.store->open("", ShareMode::DenyNone), nullptr);
}

TEST_P(FileTest, StatusGivesSizeAndModificationTime) {
    StoredFile stored = image(1'479'859'200); // 2016-11-23 00:00 UTC
    const std::optional<FileStatus> status = stored.store->status(stored.name);
    // An assertion, not an expectation, as the lines below read through the optional.
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->size, 12u);
    EXPECT_EQ(status->modificationTime, 1'479'859'200);
    // The formatting uses the local time zone. The time is midnight UTC, so in a zone west of it
    // the text would name the day before.
    ASSERT_TRUE(boardload::testing::makeLocalTimeUtc());
    EXPECT_EQ(formatLocalTime(status->modificationTime, "%A, %B %d, %Y"),
              "Wednesday, November 23, 2016");
}

// On Linux a folder can be opened for reading just like a file, so the store has to turn it away
// itself, and its status along with it.
TEST(DiskFileTest, FoldersDoNotOpen) {
    DiskFileStore disk;
    const std::string folder = testing::freshTempFolder("tonquill-files-").string();
    EXPECT_EQ(disk.open(folder, ShareMode::DenyNone), nullptr);
    EXPECT_EQ(disk.status(folder), std::nullopt);
    std::filesystem::remove(folder);
}

// Past 4 GiB: the offsets and the length are 64 bits wide (mingw's are 32 unless asked). The
// file is sparse, so it costs no disk.
TEST(DiskFileTest, SeeksAndLengthsPastFourGibibytes) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's files live in memory, none past 4 GiB";
#endif
    // 5 GiB and 3 bytes. Cut to 32 bits this would be 1 GiB and 3 bytes, so a narrow offset or
    // length gives a plainly different number.
    constexpr std::uint64_t far = (std::uint64_t{5} << 30) + 3;
    testing::TempFolder folder;
    const std::string path = folder.pathOf("image.bin");
    {
        // The block closes the stream, which flushes it, before the store opens the file.
        std::ofstream out(path, std::ios::binary);
        // Seeking beyond the end of the new file and writing there leaves the hole that makes it
        // sparse.
        out.seekp(static_cast<std::streamoff>(far));
        out << "TQ";
    }
    DiskFileStore disk;
    const std::unique_ptr<File> file = disk.open(path, ShareMode::DenyWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->length(), far + 2);
    ASSERT_TRUE(file->seek(far));
    char buffer[2] = {};
    EXPECT_EQ(file->read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "TQ");
    const std::optional<FileStatus> status = disk.status(path);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->size, far + 2);
}

// A page may hand over a new file under the name of one an upload is reading: the upload goes
// on with the bytes it opened, the next opening gets the new ones.
TEST(MemoryFileTest, AFilePutAgainReplacesItButNotForThoseWhoOpenedIt) {
    MemoryFileStore memory;
    memory.put("bank.tqb", 100, {1, 2, 3, 4});
    const std::unique_ptr<File> before = memory.open("bank.tqb", ShareMode::DenyNone);
    ASSERT_NE(before, nullptr);
    // Shorter than the first file, so an open file that looked at the new bytes would show it in
    // its length as well as in its content.
    memory.put("bank.tqb", 200, {9, 8});

    std::uint8_t bytes[4] = {};
    EXPECT_EQ(before->length(), 4u);
    EXPECT_EQ(before->read(bytes, 4), 4u);
    // The last byte is checked because the new content has no fourth one.
    EXPECT_EQ(bytes[3], 4);

    const std::unique_ptr<File> after = memory.open("bank.tqb", ShareMode::DenyNone);
    ASSERT_NE(after, nullptr);
    // Four bytes are asked for and two exist. The status below is looked up by name, so it too
    // describes the new file.
    EXPECT_EQ(after->read(bytes, 4), 2u);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(memory.status("bank.tqb")->size, 2u);
    EXPECT_EQ(memory.status("bank.tqb")->modificationTime, 200);
}

TEST(TextTest, FileNamesAndFormatting) {
    EXPECT_EQ(fileNameOf("/home/user/banks/GM.TQB"), "GM.TQB");
    EXPECT_EQ(fileNameOf("GM.TQB"), "GM.TQB");
    // What follows the last separator is the name, so a path that ends in one has none.
    EXPECT_EQ(fileNameOf("/home/user/"), "");
#ifdef _WIN32
    // Windows separates folders with either.
    EXPECT_EQ(fileNameOf("C:\\Users\\me\\banks\\GM.TQB"), "GM.TQB");
    EXPECT_EQ(fileNameOf("C:/Users/me\\banks/GM.TQB"), "GM.TQB");
#else
    // A backslash is one more letter of a Linux file name.
    EXPECT_EQ(fileNameOf("/home/user/GM\\2.TQB"), "GM\\2.TQB");
#endif
    // The l in the format has to match the unsigned long that is passed; a mismatch is undefined
    // behaviour in printf-style formatting.
    EXPECT_EQ(format("0x%lx", 0x70000ul), "0x70000");
    EXPECT_EQ(format("%s", ""), "");
    const std::string longText(1000, 'x');
    // 1001 characters must come back whole, so the result has to be sized to the text and not cut
    // to a small fixed buffer.
    EXPECT_EQ(format("%s!", longText.c_str()), longText + "!");
}

} // namespace
} // namespace boardload
