/*
 * Checks both directions of the loader's command line: ReadCommandLine splits one text into a path
 * and an address, and CommandLineText joins separate arguments into such a text. A table covers
 * each alone, and the last test feeds a join into a split.
 */
#include "boardload/startup.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boardload {
namespace {

struct SplitCase {
    // Ends the generated test's name, so it must be unique in its table and made of letters and
    // digits.
    const char* name;
    const char* text;
    CommandLine expected;
};

void PrintTo(const SplitCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, GivesPathAndAddress) {
    EXPECT_EQ(ReadCommandLine(GetParam().text), GetParam().expected);
}

// The path ends where "0x" starts, even inside a folder name: "/data/0x10/fw.bin" gives "/data/"
// and 0x10, and the rest is dropped. A text that begins with "0x" is all path. An address of 0 can
// mean that none was given or that no digits followed. A value past 32 bits is held at 0xFFFFFFFF;
// keeping just the low 32 bits of 0x100004000 would give 0x4000, a believable but wrong address.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(
        SplitCase{"Empty", "", {"", 0}},
        SplitCase{"QuotedPathWithBlanksThenAddress",
                  "\"C:\\my files\\bank.tqb\" 0x4000",
                  {"C:\\my files\\bank.tqb", 0x4000}},
        SplitCase{"PathAlone", "/home/q/fw.bin", {"/home/q/fw.bin", 0}},
        SplitCase{"AddressAloneIsAllPath", "0x4000", {"0x4000", 0}},
        SplitCase{"PathHoldingZeroXIsCutThere", "/data/0x10/fw.bin", {"/data/", 0x10}},
        SplitCase{"UpperCaseXIsNoAddress", "fw.bin 0X4000", {"fw.bin 0X4000", 0}},
        SplitCase{
            "BlanksAroundPathDroppedInsideKept", "   my fw.bin   0x70000", {"my fw.bin", 0x70000}},
        SplitCase{"DigitsStopAtOtherCharacter", "fw.bin 0x4000zz", {"fw.bin", 0x4000}},
        SplitCase{"UpperCaseDigits", "fw.bin 0xABCdef", {"fw.bin", 0xABCDEF}},
        SplitCase{"NoDigitsReadsZero", "fw.bin 0xg", {"fw.bin", 0}},
        SplitCase{"OnlyQuotesAndBlanks", " \"\" ", {"", 0}},
        SplitCase{
            "TooLargeForThirtyTwoBitsSaturates", "fw.bin 0x100004000", {"fw.bin", 0xFFFFFFFF}},
        SplitCase{"LargestAddress", "fw.bin 0xffffffff", {"fw.bin", 0xFFFFFFFF}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct JoinCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* text;
};

void PrintTo(const JoinCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CommandLineJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CommandLineJoin, JoinsArgumentsAsOneText) {
    EXPECT_EQ(CommandLineText(GetParam().arguments), GetParam().text);
}

// One blank goes between arguments, and quotes go round an argument that holds a blank. An empty
// argument still counts, so an empty one and "0x10" give a blank followed by 0x10.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineJoin,
    ::testing::Values(JoinCase{"None", {}, ""}, JoinCase{"PathAlone", {"fw.bin"}, "fw.bin"},
                      JoinCase{"PathAndAddress", {"fw.bin", "0x4000"}, "fw.bin 0x4000"},
                      JoinCase{"BlankInPathIsQuoted",
                               {"/my files/bank.tqb", "0x80000"},
                               "\"/my files/bank.tqb\" 0x80000"},
                      JoinCase{"EmptyArgumentKeepsItsBlank", {"", "0x10"}, " 0x10"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// What a Linux shell hands over must split exactly as the Windows text would.
TEST(CommandLineFromArguments, PathWithBlanksAndAddressSurviveTheJoin) {
    const std::vector<std::string> arguments = {"/media/usb stick/Q6S fw.bin", "0x4000"};
    EXPECT_EQ(ReadCommandLine(CommandLineText(arguments)),
              (CommandLine{"/media/usb stick/Q6S fw.bin", 0x4000}));
}

} // namespace
} // namespace boardload
