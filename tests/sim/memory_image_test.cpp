// The memory image and the files it is written to.

#include "sim/memory_image.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#ifdef __linux__
#include "testing/full_folder.h"
#endif

namespace {

// A file that cannot be opened also gives an empty string, so callers first check that the save
// succeeded.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder for the saved files, set up before and removed after each test that uses it. The
// process id in its name keeps test processes running at the same time apart.
struct ImageFiles : testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sim_image_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST(MemoryImage, UnwrittenAndErasedWordsReadAsErasedFlash) {
    sim::MemoryImage image;
    image.write(10, 0x1234);
    image.write(11, 0x5678);
    image.write(20, 0x9ABC);
    EXPECT_EQ(image.wordAt(9), 0xFFFF);
    // Start and count, not start and end: words 11 to 19 are erased and 20 is the first one kept.
    image.erase(11, 9);
    EXPECT_EQ(image.wordAt(10), 0x1234);
    EXPECT_FALSE(image.isWritten(11));
    EXPECT_EQ(image.wordAt(20), 0x9ABC);
    // In 32 bits this end would wrap round to 0xF0, and a range taken from there would include
    // words 10 and 20.
    image.erase(0xFFFFFFF0u, 0x100); // runs past the end of the address space
    // Words 10 and 20 are left; word 11 was erased and no longer counts as written.
    EXPECT_EQ(image.writtenCount(), 2u);
}

TEST_F(ImageFiles, RawFileFromTheLowestToTheHighestWordWithGapsErased) {
    sim::MemoryImage image;
    image.write(0x100, 0x1234);
    image.write(0x102, 0xABCD);
    const auto path = dir / "image.bin";
    ASSERT_TRUE(image.saveRaw(path.string()));
    // Three words from 0x100 to 0x102 make six bytes, low byte first: 34 12, then FF FF for the
    // unwritten 0x101, then CD AB.
    EXPECT_EQ(readFile(path), std::string("\x34\x12\xFF\xFF\xCD\xAB", 6));
    // An image without words is saved as an empty file, and the six bytes of the earlier save must
    // be gone.
    ASSERT_TRUE(sim::MemoryImage().saveRaw(path.string()));
    EXPECT_EQ(readFile(path), "");
}

TEST_F(ImageFiles, ListingShowsEachRunUnderItsAddress) {
    sim::MemoryImage image;
    // Nine words are one more than a line holds, so the ninth has to go on a line of its own under
    // address 0x70008.
    for (std::uint32_t i = 0; i < 9; ++i) {
        image.write(0x70000 + i, static_cast<std::uint16_t>(i));
    }
    // Far from the first run, so it starts a new line with its own address; the words between are
    // not listed. It brings the count in the heading to 10.
    image.write(0x4000000, 0x4452);
    const auto path = dir / "image.txt";
    ASSERT_TRUE(image.saveListing(path.string()));
    EXPECT_EQ(readFile(path), "# 10 words written\n"
                              "0x00070000: 0000 0001 0002 0003 0004 0005 0006 0007\n"
                              "0x00070008: 0008\n"
                              "0x04000000: 4452\n");
}

TEST_F(ImageFiles, RawFileOfWordsTooFarApartIsRefused) {
    sim::MemoryImage image;
    image.write(0, 1);
    // Addresses 0 to MaxRawWords span MaxRawWords + 1 words, one more than the constant, although
    // just two are written.
    image.write(static_cast<std::uint32_t>(sim::MemoryImage::MaxRawWords), 2);
    EXPECT_FALSE(image.saveRaw((dir / "image.bin").string()));
    // A refusal must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "image.bin"));
}

TEST_F(ImageFiles, UnwritableFileIsReported) {
    sim::MemoryImage image;
    // The folder "missing" is not created by the save, so the file cannot be opened and both kinds
    // of save return false.
    EXPECT_FALSE(image.saveRaw((dir / "missing" / "image.bin").string()));
    EXPECT_FALSE(image.saveListing((dir / "missing" / "image.txt").string()));
}

#ifdef __linux__
// The image of an earlier run stays whole when there is no room for the new one.
TEST(ImageFilesOnAFullDisk, FailedSaveKeepsTheOldImageAndLeavesNothing) {
    saving::testing::FullFolder full;
    if (!full.unavailable().empty()) {
        GTEST_SKIP() << "no full file system to save on: " << full.unavailable();
    }
    sim::MemoryImage earlier;
    earlier.write(0x100, 0x1234);
    // Saved before fill(), while there is room; this is the file that has to survive.
    ASSERT_TRUE(earlier.saveRaw(full.path("image.bin")));
    full.fill();
    sim::MemoryImage image;
    image.write(0x200, 0xABCD);
    // The gap up to 0x280 makes the raw file 129 words or 258 bytes long, against the 2 bytes of
    // the old one.
    image.write(0x280, 0x5678);
    EXPECT_FALSE(image.saveRaw(full.path("image.bin")));
    EXPECT_FALSE(image.saveListing(full.path("image.txt")));
    EXPECT_EQ(readFile(full.path("image.bin")), std::string("\x34\x12", 2));
    // Neither image.txt nor a temporary file from the two failed saves may remain.
    EXPECT_EQ(full.names(), std::vector<std::string>{"image.bin"});
}
#endif

} // namespace
