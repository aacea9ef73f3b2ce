// `tonquill preset show` and `tonquill preset write`, run as a user runs them.

#include "presetedit/preset_state.h"
#include "tests/cli/tonquill_run.h"
#include "tests/preset/worked_example.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#ifndef _WIN32
#include "testing/full_folder.h"
#endif

namespace tonquill::test {
namespace {

using presetedit::PresetParam;
using presetedit::PresetState;
using Bytes = std::vector<std::uint8_t>;

// Opening the stream empties an existing file, so tests can reuse one name such as in.TQP for
// contents of different lengths. The stream is a temporary that closes at the end of the
// statement, so the bytes are out of its buffer before the caller starts a process that reads
// them.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result, so a comparison with the worked example then
// fails like any other difference.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The name must be one that findParam knows, since its result is dereferenced here; the tables
// below depend on that.
const PresetParam& param(std::string_view name) {
    return *presetedit::findParam(name);
}

// The state `preset show --json` printed; fails the test on anything but the expected shape.
PresetState parseJson(const std::string& json) {
    // One parameter per line: name, value and flag are the three captures. The comma is optional
    // because the last entry before the closing brace has none. Static, so the pattern is compiled
    // once for all calls.
    static const std::regex line(
        R"re(  "(\w+)": \{"value": (-?\d+), "included": (true|false)\},?)re");
    PresetState state;
    std::istringstream in(json);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "{");
    std::size_t seen = 0;
    // Lines are matched to parameters by position, so the output has to list them in the order of
    // presetParams(); a swapped pair fails the name check.
    for (const PresetParam& p : presetedit::presetParams()) {
        std::getline(in, text);
        std::smatch match;
        // EXPECT rather than ASSERT, because ASSERT macros need a function returning void. After a
        // line that does not match, the captures are empty and std::stoi throws, which ends the
        // test there.
        EXPECT_TRUE(std::regex_match(text, match, line)) << text;
        EXPECT_EQ(match[1].str(), p.name);
        state.setValue(p, std::stoi(match[2].str()));
        state.setIncluded(p, match[3].str() == "true");
        ++seen;
    }
    std::getline(in, text);
    EXPECT_EQ(text, "}");
    EXPECT_EQ(seen, presetedit::ParamCount);
    return state;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own empty folder
// and no files from another test.
class PresetCli : public ::testing::Test {
protected:
    // Standard error is not compared, only quoted on failure: a file whose reading ends early is
    // still shown with exit code 0, with a warning there.
    PresetState show(const std::string& path) {
        const RunResult run = runTonquillProcess({"preset", "show", path, "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return parseJson(run.out);
    }

    TempDir dir;
};

const Bytes& workedExample = presetedit::testing::WorkedExampleBytes;

// Only three parameters are given, so the comparison also pins what is written for those left at
// their defaults, and the order of the records.
TEST_F(PresetCli, WritesTheWorkedExampleByteForByte) {
    const std::string out = dir.path("example.TQP");
    // Setting a value does not include a parameter; the flags come from --include alone, which is
    // why the three names appear twice.
    const RunResult run = runTonquillProcess(
        {"preset", "write", out, "ReverbType=4", "GeneralOutputLevel=70", "MIDIInputRoute=3",
         "--include", "ReverbType,GeneralOutputLevel,MIDIInputRoute"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readBytes(out), workedExample);
}

// The four rows cover a list item's text, a knob's quantity with its unit, and both states of the
// include flag.
TEST_F(PresetCli, ShowsItemTextsKnobQuantitiesAndIncludeFlags) {
    writeBytes(dir.path("example.TQP"), workedExample);
    const RunResult run = runTonquillProcess({"preset", "show", dir.path("example.TQP")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Plain text with its exact blanks, so this row also pins the column widths; the patterns
    // below accept any width.
    EXPECT_NE(run.out.find("\nReverbType          Reverb Type             4  Hall 2"),
              std::string::npos)
        << run.out;
    // A plus after a blank is the repeat sign of the pattern, not part of the output: the text
    // looked for is 70, some blanks, then 0.56 dB.
    const std::regex outputLevel(
        R"(\nGeneralOutputLevel +General Output Amp +70 +0\.56 dB +yes\n)");
    EXPECT_TRUE(std::regex_search(run.out, outputLevel)) << run.out;
    EXPECT_TRUE(
        std::regex_search(run.out, std::regex(R"(\nEqLowFreq +Low Freq +127 +794\.75 Hz +no\n)")));
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex(R"(\nMIDIInputRoute +MIDI Input Route +3 +to both +yes\n)")));
}

// One parameter that differs from the default state, with the value and flag expected after
// reading.
struct Change {
    std::string_view name;
    int value;
    bool included;
};

// A file's bytes and the state the program must read from them; parameters not listed in changes
// must come out at their defaults.
struct ReadCase {
    const char* what;
    Bytes bytes;
    std::vector<Change> changes; // from the defaults, every flag clear
};

// Joins the parts without padding or checking their length, so a case can end in a cut record such
// as {0x03, 0xF6}.
Bytes records(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// A record is four bytes: a number, the tag 0xF6, and a value with its low byte first. {0x02,
// 0xF6, 0x07, 0x00} thus sets ReverbType to 7.
const Bytes header = {0xB9, 0xF6, 0x01, 0x00};
// Parameters before this record are read as included, those after it as excluded. A second one
// does not switch back.
const Bytes separator = {0xFF, 0xFF, 0xEE, 0xEE};
// Marks a complete file; without it the state is still read, but `preset show` warns.
const Bytes end = {0xFF, 0xFF, 0xFF, 0xFF};

// A preset file of these records: the header record first.
Bytes preset(std::initializer_list<Bytes> parts) {
    Bytes bytes = header;
    const Bytes rest = records(parts);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// The caller's first record counts towards the limit of 100, whether it is the header or a
// parameter.
Bytes hundredAndFiftyRecords(const Bytes& first) {
    // The first record, then up to record 100, which sets ReverbTime; record 101, which must not
    // be read, sets ReverbEchoFeedback.
    Bytes bytes;
    // Counts from 1 so that i is the record's number. The filler sets ReverbLevel to 1, so a
    // reader stopping at 99 misses ReverbTime = 5, and one going on to 101 picks up
    // ReverbEchoFeedback = 6.
    for (int i = 1; i <= 150; ++i) {
        const Bytes record = i == 1     ? first
                             : i == 100 ? Bytes{0x07, 0xF6, 0x05, 0x00}
                             : i == 101 ? Bytes{0x09, 0xF6, 0x06, 0x00}
                                        : Bytes{0x05, 0xF6, 0x01, 0x00};
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Takes its argument by value, so the shared worked example stays as it is.
Bytes withTrailingByte(Bytes bytes) {
    bytes.push_back(0x02);
    return bytes;
}

// Two kinds of unusable record are told apart: numbers such as 0x04, 0x40 and 0x41, or a repeated
// header, are skipped and reading goes on, while 0x08, 0xB8 or another tag ends it. What was read
// before the stop is kept.
TEST_F(PresetCli, ShowReadsFilesAsTheEditorsLoadDoes) {
    const std::vector<Change> example = {
        {"ReverbType", 4, true}, {"GeneralOutputLevel", 70, true}, {"MIDIInputRoute", 3, true}};
    // Values out of range are not refused here as they are on the command line. A knob is clamped:
    // ReverbLevel 0x0080 is 128 and becomes 127. A list value without an item becomes -1, as
    // ReverbOnOff 5 does. GeneralOutputLevel is stored with an offset: 0x4000 reads as 0, 0x4080
    // as 1, 0x0000 is held at 0 and 0xFFFF at 127.
    const ReadCase cases[] = {
        {"header alone", header, {}},
        {"foreign record after the header",
         preset({{0x08, 0xF6, 0, 0}, {0x02, 0xF6, 0x01, 0x00}}),
         {}},
        {"no separator",
         preset({{0x02, 0xF6, 0x07, 0x00}, {0x20, 0xF6, 0x00, 0x40}, end}),
         {{"ReverbType", 7, true}, {"GeneralOutputLevel", 0, true}}},
        {"twice, last one wins",
         preset({{0x01, 0xF6, 0x01, 0x00}, separator, {0x01, 0xF6, 0x00, 0x00}, end}),
         {{"ReverbOnOff", 0, false}}},
        {"second separator stays excluded",
         preset({separator, {0x01, 0xF6, 0x00, 0x00}, separator, {0x02, 0xF6, 0x00, 0x00}}),
         {{"ReverbOnOff", 0, false}, {"ReverbType", 0, false}}},
        {"numbers without control",
         preset({{0x04, 0xF6, 1, 0},
                 {0x40, 0xF6, 1, 0},
                 {0x41, 0xF6, 1, 0},
                 header,
                 {0x02, 0xF6, 0x01, 0x00}}),
         {{"ReverbType", 1, true}}},
        {"stops at a foreign number",
         preset({{0x02, 0xF6, 0x01, 0x00}, {0xB8, 0xF6, 0, 0}, {0x03, 0xF6, 0x01, 0x00}}),
         {{"ReverbType", 1, true}}},
        {"stops at another tag",
         preset({{0x02, 0xF6, 0x01, 0x00}, {0x03, 0xF5, 0x01, 0x00}, {0x06, 0xF6, 0x01, 0x00}}),
         {{"ReverbType", 1, true}}},
        {"short last record",
         preset({{0x02, 0xF6, 0x03, 0x00}, {0x03, 0xF6}}),
         {{"ReverbType", 3, true}}},
        {"150 records",
         hundredAndFiftyRecords(header),
         {{"ReverbLevel", 1, true}, {"ReverbTime", 5, true}}},
        {"117 bytes", withTrailingByte(workedExample), example},
        {"values clamped and lists left without item",
         preset({{0x05, 0xF6, 0x80, 0x00},
                 {0x01, 0xF6, 0x05, 0x00},
                 {0x50, 0xF6, 0x04, 0x00},
                 {0x31, 0xF6, 0xFF, 0xFF},
                 {0x20, 0xF6, 0x80, 0x40}}),
         {{"ReverbLevel", 127, true},
          {"ReverbOnOff", -1, true},
          {"MIDIInputRoute", -1, true},
          {"EqLowGain", 127, true},
          {"GeneralOutputLevel", 1, true}}},
        {"offset encoding truncates toward zero",
         preset({{0x20, 0xF6, 0x7F, 0x40}, separator, {0x20, 0xF6, 0x00, 0x00}}),
         {{"GeneralOutputLevel", 0, false}}},
        {"offset encoding clamps high",
         preset({{0x20, 0xF6, 0xFF, 0xFF}}),
         {{"GeneralOutputLevel", 127, true}}},
        // The header record is not needed: parameter records from the first byte on.
        {"no header: records, a separator, the end record",
         records({{0x02, 0xF6, 0x01, 0x00}, separator, {0x01, 0xF6, 0x00, 0x00}, end}),
         {{"ReverbType", 1, true}, {"ReverbOnOff", 0, false}}},
        {"no header: 150 records",
         hundredAndFiftyRecords({0x06, 0xF6, 0x02, 0x00}),
         {{"ReverbSize", 2, true}, {"ReverbLevel", 1, true}, {"ReverbTime", 5, true}}},
        {"no header: values clamped",
         records({{0x05, 0xF6, 0x80, 0x00}, {0x31, 0xF6, 0xFF, 0xFF}}),
         {{"ReverbLevel", 127, true}, {"EqLowGain", 127, true}}},
        {"no header: short last record",
         records({{0x02, 0xF6, 0x03, 0x00}, {0x03, 0xF6}}),
         {{"ReverbType", 3, true}}},
        {"no header: a number without control first",
         records({{0x40, 0xF6, 1, 0}, {0x02, 0xF6, 0x05, 0x00}}),
         {{"ReverbType", 5, true}}},
        {"no header: the separator first",
         records({separator, {0x02, 0xF6, 0x05, 0x00}}),
         {{"ReverbType", 5, false}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir.path("in.TQP"), c.bytes);
        // Built anew for each case, so changes of one case do not leak into the next.
        PresetState expected;
        for (const Change& change : c.changes) {
            expected.setValue(param(change.name), change.value);
            expected.setIncluded(param(change.name), change.included);
        }
        // Comparing whole states also catches a record that set a parameter the case does not
        // list.
        EXPECT_EQ(show(dir.path("in.TQP")), expected);
    }
}

// A file whose first record the reader does not take holds no preset: the editor keeps what it
// had, and tonquill refuses it, so that a script does not take defaults for a preset.
TEST_F(PresetCli, FilesWithoutARecordTheReaderTakesAreNoPresets) {
    // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so
    // the bytes can differ between platforms.
    std::mt19937 random(1000);
    Bytes noise(1000);
    for (std::uint8_t& byte : noise) {
        byte = static_cast<std::uint8_t>(std::uniform_int_distribution(0, 255)(random));
    }
    noise[1] = 0x00; // however the bytes fall, the first record has no tag the reader takes
    // The first record alone decides: a good ReverbType record after a foreign one, or the header
    // after the end record, does not rescue the file. A separator in first place, by contrast, is
    // accepted in the test above.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty file", {}},
        {"1000 random bytes", noise},
        {"foreign first record", records({{0x08, 0xF6, 0, 0}, {0x02, 0xF6, 0x01, 0x00}})},
        {"the header cut short", {0xB9, 0xF6, 0x01}},
        {"the header's number under another tag", records({{0xB9, 0xF5, 0x01, 0x00}, end})},
        {"the end record first", records({end, header})},
    };
    const std::string in = dir.path("in.TQP");
    const std::string out = dir.path("out.TQP");
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeBytes(in, bytes);
        // The first list names its type because the loop cannot deduce one from bare braces. Both
        // show formats and --from have to refuse the file alike.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"preset", "show", in},
              {"preset", "show", in, "--json"},
              {"preset", "write", out, "--from", in, "ReverbType=2"}}) {
            const RunResult run = runTonquillProcess(args);
            // 4 is kept apart from 1 for a wrong command line and 2 for a file that cannot be
            // opened, read or written, so a script can tell them apart.
            EXPECT_EQ(run.exitCode, 4);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "tonquill: " + in +
                                   ": not a preset file: its first record is no preset record\n");
            // Checked after each run, though only the third command names this file: an unusable
            // source must not leave an output behind.
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
#ifndef _WIN32
    // A device that opens and gives no bytes must be treated like the empty file above.
    const RunResult run = runTonquillProcess({"preset", "show", "/dev/null"});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err,
              "tonquill: /dev/null: not a preset file: its first record is no preset record\n");
#endif
}

// Builds the same state twice, as an object and as arguments, then checks that writing and showing
// brings it back.
TEST_F(PresetCli, ManyRandomStatesSurviveWriteAndShow) {
    std::mt19937 random(4711);
    for (int round = 0; round < 40; ++round) {
        PresetState state;
        std::vector<std::string> args = {"preset", "write", dir.path("random.TQP")};
        std::string included;
        for (const PresetParam& p : presetedit::presetParams()) {
            // Both ends of the range can be drawn, including the -1 that a list such as ReverbType
            // takes for no item.
            const int value = std::uniform_int_distribution(presetedit::minValue(p),
                                                            presetedit::maxValue(p))(random);
            state.setValue(p, value);
            args.push_back(std::string(p.name) + "=" + std::to_string(value));
            // About half of the parameters get the flag, so records land on both sides of the
            // separator.
            if (std::bernoulli_distribution()(random)) {
                state.setIncluded(p, true);
                included += included.empty() ? "" : ",";
                included += p.name;
            }
        }
        // When no parameter was picked, the option is left out instead of being passed with an
        // empty list.
        if (!included.empty()) {
            args.insert(args.end(), {"--include", included});
        }
        const RunResult run = runTonquillProcess(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // ASSERT stops at the first bad round, and the round number is printed with it. The file
        // is overwritten each round, so saving over an existing preset is exercised too.
        ASSERT_EQ(show(dir.path("random.TQP")), state) << "round " << round;

        // Going through --from changes nothing.
        ASSERT_EQ(runTonquillProcess(
                      {"preset", "write", dir.path("copy.TQP"), "--from", dir.path("random.TQP")})
                      .exitCode,
                  0);
        // Bytes are compared, not states, so a copy that reads the same but is laid out
        // differently would fail.
        ASSERT_EQ(readBytes(dir.path("copy.TQP")), readBytes(dir.path("random.TQP")));
    }
}

// Names and item texts are given in lower case on purpose. `ChorusLPFilter=0=No Filter` has to be
// split at its first equals sign, since the item text holds one itself.
TEST_F(PresetCli, WriteTakesItemTextsAnyCaseAndExcludeAfterInclude) {
    writeBytes(dir.path("base.TQP"), workedExample);
    const RunResult run =
        runTonquillProcess({"preset", "write", dir.path("out.TQP"), "--from", dir.path("base.TQP"),
                            "reverbtype=plate", "ChorusLPFilter=0=No Filter", "EqLowGain=0",
                            "--include", "all", "--exclude", "MIDIInputRoute,eqlowgain"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    PresetState expected;
    // --include all sets each flag first; the two excluded names are cleared below, as --exclude
    // has the last word.
    for (const PresetParam& p : presetedit::presetParams()) {
        expected.setIncluded(p, true);
    }
    // The number of the item that the text "plate" selects.
    expected.setValue(param("ReverbType"), 5);
    // This value and the next come from the base file, not from the command line. Excluding
    // MIDIInputRoute clears its flag but keeps its value 3.
    expected.setValue(param("GeneralOutputLevel"), 70);
    expected.setValue(param("MIDIInputRoute"), 3);
    expected.setIncluded(param("MIDIInputRoute"), false);
    expected.setValue(param("EqLowGain"), 0);
    expected.setIncluded(param("EqLowGain"), false);
    EXPECT_EQ(show(dir.path("out.TQP")), expected);
}

// One failing command line with the exit code and message it must give.
struct ErrorCase {
    std::vector<std::string> args;
    int exitCode;
    std::string message; // part of the one line on standard error
};

TEST_F(PresetCli, ErrorsAreToldWithTheirExitCodeAndWriteNothing) {
    const std::string out = dir.path("out.TQP");
    const std::string missing = dir.path("missing.TQP");
    // The twenty-digit numbers do not fit a 64-bit integer; they must be reported as out of range
    // and quoted as typed, not wrapped or cut. EqLowGain refuses -1 where ReverbType's range
    // starts there, because only the list has a value for no item.
    const ErrorCase cases[] = {
        {{"preset", "write", out, "Volume=3"}, 1, "unknown parameter \"Volume\""},
        {{"preset", "write", out, "ReverbLevel=128"},
         1,
         "ReverbLevel: value 128 out of range 0..127"},
        {{"preset", "write", out, "ReverbType=8"}, 1, "ReverbType: value 8 out of range -1..7"},
        {{"preset", "write", out, "EqLowGain=-1"}, 1, "EqLowGain: value -1 out of range 0..127"},
        {{"preset", "write", out, "ReverbLevel=99999999999999999999"},
         1,
         "ReverbLevel: value 99999999999999999999 out of range 0..127"},
        {{"preset", "write", out, "ReverbType=-99999999999999999999"},
         1,
         "ReverbType: value -99999999999999999999 out of range -1..7"},
        {{"preset", "write", out, "ReverbTime=12x"}, 1, "ReverbTime: \"12x\" is not a number"},
        {{"preset", "write", out, "ReverbTime="}, 1, "ReverbTime: \"\" is not a number"},
        {{"preset", "write", out, "ReverbType=Cave"}, 1, "\"Cave\" is not a number or item"},
        {{"preset", "write", out, "ReverbTime"}, 1, "\"ReverbTime\": expected NAME=VALUE"},
        {{"preset", "write", out, "--include", "ReverbType,Echo"},
         1,
         "--include: unknown parameter \"Echo\""},
        {{"preset", "write", out, "--exclude", "x"}, 1, "--exclude: unknown parameter \"x\""},
        {{"preset", "write", out, "--frobnicate"}, 1, "--frobnicate"},
        {{"preset", "write"}, 1, "OUT is required"},
        {{"preset", "write", out, "--from", ""}, 1, "--from: an empty name names nothing"},
        {{"preset", "frob"}, 1, "tonquill preset: unknown command frob (commands: show, write)"},
        {{"preset"}, 1, "subcommand"},
        {{}, 1, "subcommand"},
        {{"preset", "write", out, "--from", missing},
         2,
         missing + ": cannot open: No such file or directory"},
        {{"preset", "show", missing}, 2, missing + ": cannot open: No such file or directory"},
#ifdef _WIN32
        // Windows opens no folder as a file.
        {{"preset", "show", dir.root().string()}, 2, ": cannot open: Permission denied"},
#else
        {{"preset", "show", dir.root().string()}, 2, ": cannot read: Is a directory"},
#endif
        {{"preset", "write", dir.path("no/dir/out.TQP")}, 2, "out.TQP: cannot open"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RunResult run = runTonquillProcess(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // All cases share this path, so a file left by one would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Neither a bad value nor a missing source may cost the user the old file, so the output must not
// be emptied before arguments and source have been checked.
TEST_F(PresetCli, FailedWriteLeavesAnExistingFileAlone) {
    const std::string out = dir.path("out.TQP");
    writeBytes(out, workedExample);
    EXPECT_EQ(runTonquillProcess({"preset", "write", out, "ReverbLevel=999"}).exitCode, 1);
    EXPECT_EQ(
        runTonquillProcess({"preset", "write", out, "--from", dir.path("missing.TQP")}).exitCode,
        2);
    EXPECT_EQ(readBytes(out), workedExample);
}

#ifndef _WIN32
// A save that runs out of room: said with its reason, and nothing on the disk changed or left.
TEST_F(PresetCli, WriteOnAFullDiskKeepsTheOldFileAndLeavesNoNewOne) {
    saving::testing::FullFolder full;
    // A machine that cannot provide a full file system skips the test and says why, instead of
    // failing.
    if (!full.unavailable().empty()) {
        GTEST_SKIP() << "no full file system to save on: " << full.unavailable();
    }
    // Has to come before fill(), while there is still room for the old file.
    writeBytes(full.path("old.TQP"), workedExample);
    full.fill();
    // Once over an existing file and once to a new name; without further arguments, the command
    // writes the default state.
    for (const char* name : {"old.TQP", "new.TQP"}) {
        const RunResult run = runTonquillProcess({"preset", "write", full.path(name)});
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_EQ(run.err,
                  "tonquill: " + full.path(name) + ": cannot write: No space left on device\n");
    }
    EXPECT_EQ(readBytes(full.path("old.TQP")), workedExample);
    // The complete listing is compared, so a partial new.TQP or a leftover temporary file would
    // show up.
    EXPECT_EQ(full.names(), std::vector<std::string>{"old.TQP"});
}
#endif

// A file that opens but cannot be read is a folder on Linux; Windows opens no folder as a file,
// and Wine has no other such file.
#ifndef _WIN32
TEST_F(PresetCli, ReadErrorIsOneLineWithTheReason) {
    // With --from, the message must name the folder that could not be read, not the output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"preset", "show", dir.root().string(), "--json"},
          {"preset", "write", dir.path("out.TQP"), "--from", dir.root().string()}}) {
        const RunResult run = runTonquillProcess(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tonquill: " + dir.root().string() + ": cannot read: Is a directory\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.TQP")));
}
#endif

TEST_F(PresetCli, ReadingThatEndsEarlyIsWarnedAbout) {
    // Positions are byte offsets. The header fills bytes 0 to 3, so the foreign record starts at
    // byte 4; in the second case two bytes follow, which make no whole record, so the whole ones
    // also end at 4. The complete worked example must give no warning.
    const std::pair<Bytes, std::string> cases[] = {
        {records({header, {0x08, 0xF6, 0, 0}}), "stopped at byte 4, a record that is no preset"},
        {records({header, {0x02, 0xF6}}), "no end record; the whole records end at byte 4"},
        {hundredAndFiftyRecords(header), "stopped after 100 records"},
        {workedExample, ""},
    };
    for (const auto& [bytes, warning] : cases) {
        writeBytes(dir.path("in.TQP"), bytes);
        const RunResult run = runTonquillProcess({"preset", "show", dir.path("in.TQP")});
        // Ending early is a warning, not an error: the records read so far are still shown.
        EXPECT_EQ(run.exitCode, 0);
        // An empty text is found in any string, so the case without a warning needs its own
        // comparison with empty output.
        if (warning.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
        }
    }
}

// Help goes to standard output with exit code 0 at each command level, while a bare `tonquill` or
// `tonquill preset` is an error with code 1.
TEST_F(PresetCli, HelpIsNoError) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"preset", "--help"},
                                                 {"preset", "write", "--help"},
                                                 {"preset", "show", "--help"}}) {
        const RunResult run = runTonquillProcess(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("Usage: tonquill"), std::string::npos) << run.out;
    }
}

} // namespace
} // namespace tonquill::test
