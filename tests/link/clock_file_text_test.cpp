// The services the link and the dialogs rely on: clocks, files, text formatting.
#include "boardload/clock.h"
#include "boardload/file.h"
#include "boardload/text_format.h"
#include "testing/utc_time.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace boardload {
namespace {

TEST(ClockTest, DeadlinesHoldAcrossTheWrapOfTheMillisecondCount) {
    EXPECT_FALSE(deadlinePassed(100, 100));
    EXPECT_TRUE(deadlinePassed(101, 100));
    EXPECT_FALSE(deadlinePassed(0xFFFFFFF0u, 5)); // 21 ms before a deadline past the wrap
    EXPECT_TRUE(deadlinePassed(6, 0xFFFFFFF0u));
}

TEST(ClockTest, SimulatedTimeMovesByPollsAndRunsEventsInOrder) {
    SimulatedClock clock(1000, 500);
    std::vector<int> order;
    clock.at(3000, [&] { order.push_back(3); });
    clock.at(1000, [&] {
        order.push_back(1);
        clock.after(500, [&] { order.push_back(2); }); // due within the same advance
    });
    clock.at(3000, [&] { order.push_back(4); }); // same time: scheduling order
    EXPECT_EQ(clock.milliseconds(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1}));
    clock.advance(2000);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(clock.hasPendingEvents());
    clock.advance(2'000'000);
    EXPECT_EQ(clock.calendarSeconds(), 502);
}

TEST(ClockTest, SteadyClockAdvances) {
    SteadyClock clock;
    const std::uint32_t start = clock.milliseconds();
    while (clock.milliseconds() == start) {
    }
    EXPECT_GT(clock.calendarSeconds(), 1'600'000'000);
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tonquill-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "image.bin").string();
        std::ofstream(path, std::ios::binary) << "RD0123456789";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(FileTest, ReadsSeeksAndKnowsItsLength) {
    File file;
    ASSERT_TRUE(file.open(path, ShareMode::DenyWrite));
    EXPECT_EQ(file.length(), 12u);
    char buffer[8] = {};
    EXPECT_EQ(file.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "RD");
    ASSERT_TRUE(file.seek(8));
    EXPECT_EQ(file.read(buffer, 8), 4u) << "fewer at the end of the file";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(file.read(buffer, 1), 1u);
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.read(buffer, 1), 0u);
}

// Past 4 GiB: the offsets and the length are 64 bits wide (mingw's are 32 unless asked). The
// file is sparse, so it costs no disk.
TEST_F(FileTest, SeeksAndLengthsPastFourGibibytes) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's files live in memory, none past 4 GiB";
#endif
    constexpr std::uint64_t far = (std::uint64_t{5} << 30) + 3;
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(far));
        out << "TQ";
    }
    File file;
    ASSERT_TRUE(file.open(path, ShareMode::DenyWrite));
    EXPECT_EQ(file.length(), far + 2);
    ASSERT_TRUE(file.seek(far));
    char buffer[2] = {};
    EXPECT_EQ(file.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "TQ");
    FileStatus status;
    ASSERT_TRUE(getFileStatus(path, status));
    EXPECT_EQ(status.size, far + 2);
}

TEST_F(FileTest, MissingFilesAndFoldersDoNotOpen) {
    File file;
    EXPECT_FALSE(file.open((folder / "missing").string(), ShareMode::DenyNone));
    EXPECT_FALSE(file.open(folder.string(), ShareMode::DenyNone));
    FileStatus status;
    EXPECT_FALSE(getFileStatus((folder / "missing").string(), status));
    EXPECT_FALSE(getFileStatus(folder.string(), status));
}

TEST_F(FileTest, StatusGivesSizeAndModificationTime) {
    utimbuf times{1'000'000'000, 1'479'859'200}; // 2016-11-23 00:00 UTC
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
    FileStatus status;
    ASSERT_TRUE(getFileStatus(path, status));
    EXPECT_EQ(status.size, 12u);
    EXPECT_EQ(status.modificationTime, 1'479'859'200);
    ASSERT_TRUE(boardload::testing::makeLocalTimeUtc());
    EXPECT_EQ(formatLocalTime(status.modificationTime, "%A, %B %d, %Y"),
              "Wednesday, November 23, 2016");
}

TEST(TextTest, FileNamesAndFormatting) {
    EXPECT_EQ(fileNameOf("/home/user/banks/GM.TQB"), "GM.TQB");
    EXPECT_EQ(fileNameOf("GM.TQB"), "GM.TQB");
    EXPECT_EQ(fileNameOf("/home/user/"), "");
#ifdef _WIN32
    // Windows separates folders with either.
    EXPECT_EQ(fileNameOf("C:\\Users\\me\\banks\\GM.TQB"), "GM.TQB");
    EXPECT_EQ(fileNameOf("C:/Users/me\\banks/GM.TQB"), "GM.TQB");
#else
    // A backslash is one more letter of a Linux file name.
    EXPECT_EQ(fileNameOf("/home/user/GM\\2.TQB"), "GM\\2.TQB");
#endif
    EXPECT_EQ(format("0x%lx", 0x70000ul), "0x70000");
    EXPECT_EQ(format("%s", ""), "");
    const std::string longText(1000, 'x');
    EXPECT_EQ(format("%s!", longText.c_str()), longText + "!");
}

} // namespace
} // namespace boardload
