/*
 * Checks how presets are written to disk and read back, as records of four bytes: a number, the
 * byte 0xF6 and a value with its low byte first. A written file holds a header record, the
 * included parameters, a separator, the remaining parameters and an end record, so an include flag
 * is stored as a position and not as a bit. Some tests send states through files in a temporary
 * folder, others give the reader handmade bytes and look at where and why it stops.
 */
#include "presetedit/preset_file.h"
#include "presetedit/preset_state.h"
#include "testing/upload_files.h"
#include "tests/preset/worked_example.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <vector>

namespace presetedit {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

class PresetFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = boardload::testing::freshTempFolder("preset_file_test."); }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }

    // Writes to one fixed name, so a second call in the same test replaces the first file. The
    // unnamed stream is destroyed at the end of its statement, which closes the file before the
    // path is handed out for reading.
    std::string file(const Bytes& bytes) const {
        const std::string p = path("in.TQP");
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    static Bytes contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

PresetState randomState(std::mt19937& random) {
    PresetState state;
    for (const PresetParam& p : presetParams()) {
        state.setValue(p, std::uniform_int_distribution(minValue(p), maxValue(p))(random));
        state.setIncluded(p, std::bernoulli_distribution()(random));
    }
    return state;
}

// With no flag set the separator directly follows the header, at offset 4. With all 26 set it
// comes after the header and 26 records, at 4 + 26 * 4 = 108. Either way there are 29 records, so
// the end record starts at 112 and the size is 116.
TEST_F(PresetFileTest, SeparatorMovesWithTheIncludeFlagsAndTheEndStaysPut) {
    PresetState state;
    const PresetFileBytes none = presetFileBytes(state);
    for (const PresetParam& p : presetParams()) {
        state.setIncluded(p, true);
    }
    const PresetFileBytes all = presetFileBytes(state);
    const Bytes separator = {0xFF, 0xFF, 0xEE, 0xEE};
    const Bytes end = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(none.begin() + 4, none.begin() + 8), separator);
    EXPECT_EQ(Bytes(all.begin() + 108, all.begin() + 112), separator);
    for (const PresetFileBytes& bytes : {none, all}) {
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xB9, 0xF6, 0x01, 0x00}));
        EXPECT_EQ(Bytes(bytes.begin() + 112, bytes.end()), end);
    }
}

TEST_F(PresetFileTest, ManyRandomStatesSurviveWriteAndRead) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 500; ++round) {
        const PresetState written = randomState(random);
        ASSERT_TRUE(writePresetFile(path("out.TQP"), written).ok());
        ASSERT_EQ(fs::file_size(path("out.TQP")), PresetFileSize);
        // The target starts as another random state. A value or flag the reader failed to set
        // would keep its random content and show up in the comparison, where a target of defaults
        // could hide it.
        PresetState read = randomState(random);
        const PresetFileResult result = readPresetFile(path("out.TQP"), read);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.stop, ReadStop::EndRecord);
        EXPECT_EQ(result.stopOffset, 112u);
        ASSERT_EQ(read, written) << "round " << round;
    }
}

// Text mode on Windows would turn 0A into 0D 0A on writing and could take 1A for the end of the
// file on reading. Nothing is included here, so the parameters start at offset 8: ReverbMix,
// eighth in the table, sits at 8 + 7 * 4 = 36 and ChorusDepth, sixteenth, at 8 + 15 * 4 = 68.
TEST_F(PresetFileTest, LineEndAndEndOfFileBytesPassUntranslated) {
    PresetState state;
    state.setValue(param("ReverbMix"), 13);   // 0A F6 0D 00
    state.setValue(param("ChorusDepth"), 26); // 17 F6 1A 00
    ASSERT_TRUE(writePresetFile(path("raw.TQP"), state).ok());
    const Bytes bytes = contents(path("raw.TQP"));
    ASSERT_EQ(bytes.size(), PresetFileSize);
    EXPECT_EQ(Bytes(bytes.begin() + 36, bytes.begin() + 40), (Bytes{0x0A, 0xF6, 0x0D, 0x00}));
    EXPECT_EQ(Bytes(bytes.begin() + 68, bytes.begin() + 72), (Bytes{0x17, 0xF6, 0x1A, 0x00}));
    PresetState read;
    read.setValue(param("ReverbMix"), 0);
    // The result is not looked at: a failed read would leave ReverbMix at 0 and the comparison
    // would report it.
    readPresetFile(path("raw.TQP"), read);
    EXPECT_EQ(read, state);
}

// The preset takes 116 bytes. If the old file were opened without being cut, 884 of the 1000 'x'
// bytes would remain behind the end record.
TEST_F(PresetFileTest, SavingOverALongerFileLeavesNoStaleTail) {
    std::ofstream(path("long.TQP"), std::ios::binary) << std::string(1000, 'x');
    ASSERT_TRUE(writePresetFile(path("long.TQP"), PresetState()).ok());
    const PresetFileBytes expected = presetFileBytes(PresetState());
    EXPECT_EQ(contents(path("long.TQP")), Bytes(expected.begin(), expected.end()));
}

TEST_F(PresetFileTest, FilesThatCannotBeOpenedChangeNothing) {
    const std::string missing = path("no/such/dir/x.TQP");
    const PresetFileResult written = writePresetFile(missing, PresetState());
    EXPECT_EQ(written.status, PresetFileStatus::OpenFailed);
    EXPECT_EQ(written.errorNumber, ENOENT);
    EXPECT_FALSE(fs::exists(missing));

    PresetState state;
    // A flag and a value other than the default 4 are set, so a reader that reset the state before
    // opening the file would be caught.
    state.setIncluded(param("ReverbType"), true);
    state.setValue(param("ReverbType"), 7);
    const PresetState before = state;
    ::testing::internal::CaptureStdout();
    const PresetFileResult read = readPresetFile(missing, state);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read.status, PresetFileStatus::OpenFailed);
    EXPECT_EQ(state, before);
}

// A file that opens but cannot be read is a folder on Linux; Windows opens no folder as a file,
// and Wine has no other such file.
#ifndef _WIN32
// Saying so is up to the face: the editor window prints ReadFailedText, tonquill a line of its
// own.
TEST_F(PresetFileTest, ReadErrorIsReturnedWithoutPrintingAndChangesNothingWhenNothingWasRead) {
    PresetState state;
    state.setIncluded(param("EqLowGain"), true);
    const PresetState before = state;
    // A directory opens for reading but cannot be read.
    ::testing::internal::CaptureStdout();
    const PresetFileResult result = readPresetFile(dir.string(), state);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result.status, PresetFileStatus::ReadFailed);
    EXPECT_EQ(result.errorNumber, EISDIR);
    EXPECT_FALSE(result.tookRecords());
    EXPECT_EQ(state, before);
}
#endif

// One input and the expected end of reading. The offset is that of the record at which the reader
// stopped, four times the records taken. Header, separator and known numbers without a control
// count as taken; a foreign record and the end record do not.
struct StopCase {
    const char* what;
    Bytes bytes;
    ReadStop stop;
    std::size_t offset;
    std::size_t recordsTaken;
};

Bytes repeated(const Bytes& record, int times) {
    Bytes bytes;
    for (int i = 0; i < times; ++i) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// The limit of 100 records is reported at offset 400 even when the file holds exactly 100, whereas
// 99 records end as EndOfFile at 396. The end record case takes 0x04, 0x40 and 0x41, which have no
// control, and so stops at 3 * 4 = 12.
TEST_F(PresetFileTest, ReaderTellsWhereAndWhyItStopped) {
    const Bytes header = {0xB9, 0xF6, 0x01, 0x00};
    const StopCase cases[] = {
        {"foreign number",
         {0xB9, 0xF6, 0x01, 0x00, 0x08, 0xF6, 0, 0},
         ReadStop::ForeignRecord,
         4,
         1},
        {"end record",
         {0x04, 0xF6, 0, 0, 0x40, 0xF6, 0, 0, 0x41, 0xF6, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         ReadStop::EndRecord,
         12,
         3},
        {"150 records", repeated({0x05, 0xF6, 0x10, 0x00}, 150), ReadStop::RecordLimit, 400, 100},
        {"100 records", repeated({0x05, 0xF6, 0x10, 0x00}, 100), ReadStop::RecordLimit, 400, 100},
        {"99 records", repeated({0x05, 0xF6, 0x10, 0x00}, 99), ReadStop::EndOfFile, 396, 99},
        {"header only", header, ReadStop::EndOfFile, 4, 1},
        {"separator only", {0xFF, 0xFF, 0xEE, 0xEE}, ReadStop::EndOfFile, 4, 1},
    };
    for (const StopCase& c : cases) {
        PresetState state;
        const PresetFileResult result = readPresetFile(file(c.bytes), state);
        EXPECT_TRUE(result.ok()) << c.what;
        EXPECT_EQ(result.stop, c.stop) << c.what;
        EXPECT_EQ(result.stopOffset, c.offset) << c.what;
        EXPECT_EQ(result.recordsTaken, c.recordsTaken) << c.what;

        // A page that holds the file's bytes reads them as the file is read.
        PresetState fromBytes;
        // This flag is set here but not in the state read from the file, so for a case such as the
        // lone header the two can match only if the reader clears old flags.
        fromBytes.setIncluded(param("ReverbLevel"), true);
        const PresetFileResult bytesResult = readPresetBytes(c.bytes, fromBytes);
        EXPECT_TRUE(bytesResult.ok()) << c.what;
        EXPECT_EQ(bytesResult.stop, c.stop) << c.what;
        EXPECT_EQ(bytesResult.stopOffset, c.offset) << c.what;
        EXPECT_EQ(fromBytes, state) << c.what;
    }
}

// Bytes whose first record the reader does not take hold no preset: the holder keeps its values
// and flags, where any other file first clears every flag.
TEST_F(PresetFileTest, WithoutARecordTakenNothingChanges) {
    const struct {
        const char* what;
        Bytes bytes;
        ReadStop stop;
    } cases[] = {
        {"empty", {}, ReadStop::EndOfFile},
        {"short record", {0xB9, 0xF6, 0x01}, ReadStop::EndOfFile},
        {"a number outside the table",
         {0x08, 0xF6, 0, 0, 0x02, 0xF6, 1, 0},
         ReadStop::ForeignRecord},
        {"other tag", {0x01, 0xF7, 0, 0}, ReadStop::ForeignRecord},
        {"0xFF record", {0xFF, 0xFF, 0xEE, 0xEF}, ReadStop::ForeignRecord},
        {"end record first", {0xFF, 0xFF, 0xFF, 0xFF, 0xB9, 0xF6, 1, 0}, ReadStop::EndRecord},
    };
    PresetState before;
    before.setIncluded(param("ReverbLevel"), true);
    before.setValue(param("ReverbType"), 6);
    for (const auto& c : cases) {
        PresetState state = before;
        const PresetFileResult result = readPresetBytes(c.bytes, state);
        EXPECT_EQ(result.status, PresetFileStatus::NoRecord) << c.what;
        EXPECT_EQ(result.stop, c.stop) << c.what;
        EXPECT_FALSE(result.tookRecords()) << c.what;
        EXPECT_EQ(state, before) << c.what;
        EXPECT_EQ(readPresetFile(file(c.bytes), state).status, PresetFileStatus::NoRecord)
            << c.what;
        EXPECT_EQ(state, before) << c.what;
    }
}

// Getting the identical bytes back ties down the order of the records and the place of the
// separator along with the values. MIDIInputRoute stands before the separator, ReverbOnOff after
// it.
TEST_F(PresetFileTest, WorkedExampleBytesReadAndWriteBackUnchanged) {
    const Bytes& example = testing::WorkedExampleBytes;
    PresetState state;
    const PresetFileResult result = readPresetBytes(example, state);
    EXPECT_EQ(result.stop, ReadStop::EndRecord);
    EXPECT_EQ(state.value(param("GeneralOutputLevel")), 70);
    EXPECT_TRUE(state.isIncluded(param("MIDIInputRoute")));
    EXPECT_FALSE(state.isIncluded(param("ReverbOnOff")));
    const PresetFileBytes written = presetFileBytes(state);
    EXPECT_EQ(Bytes(written.begin(), written.end()), example);
}

// The loader takes a file for a preset by its header record; the editor reads one without it
// all the same.
TEST_F(PresetFileTest, HeaderRecordIsNotRequired) {
    // Three records are taken: ChorusOnOff (0x10) ahead of the separator and so included, the
    // separator itself, and ChorusType (0x11) behind it and so not included. The file then stops
    // without an end record, which is still a success.
    PresetState state;
    const PresetFileResult result = readPresetFile(
        file({0x10, 0xF6, 0x00, 0x00, 0xFF, 0xFF, 0xEE, 0xEE, 0x11, 0xF6, 0x07, 0x00}), state);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.recordsTaken, 3u);
    PresetState expected;
    expected.setValue(param("ChorusOnOff"), 0);
    expected.setIncluded(param("ChorusOnOff"), true);
    expected.setValue(param("ChorusType"), 7);
    EXPECT_EQ(state, expected);
}

} // namespace
} // namespace presetedit
