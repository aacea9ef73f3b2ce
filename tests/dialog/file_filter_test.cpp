// The file dialogs' filter texts, read into their pairs, and patterns that match in any case.

#include "boardload/file_filter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boardload {
namespace {

struct FilterCase {
    const char* filter;
    std::vector<FileFilter> pairs;
};

TEST(FileFilter, APairIsADescriptionAndItsPatternsUpToTheEndMark) {
    const FilterCase cases[] = {
        {"Tonquill Presets/Soundbanks|*.TQP;*.TQB|Tonquill Q4 Preset Files (*.TQP)|*.TQP|"
         "Tonquill Q4 Soundbank Files (*.TQB)|*.TQB|All Files (*.*)|*.*||",
         {{"Tonquill Presets/Soundbanks", {"*.TQP", "*.TQB"}},
          {"Tonquill Q4 Preset Files (*.TQP)", {"*.TQP"}},
          {"Tonquill Q4 Soundbank Files (*.TQB)", {"*.TQB"}},
          {"All Files (*.*)", {"*.*"}}}},
        {"Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||",
         {{"Binary Files (*.bin)", {"*.bin"}}, {"All Files (*.*)", {"*.*"}}}},
        // Nothing after the end mark counts.
        {"A|*.a||B|*.b||", {{"A", {"*.a"}}}},
        // Without an end mark the text ends the list; a description without patterns is left.
        {"A|*.a|B", {{"A", {"*.a"}}}},
        {"A| *.a ; ;*.b;|", {{"A", {"*.a", "*.b"}}}},
        {"", {}},
        {"||", {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(parseFileFilter(c.filter), c.pairs);
    }
}

TEST(FileFilter, PatternsMatchInAnyLetterCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"*.TQP", "*.[Tt][Qq][Pp]"},
        {"*.bin", "*.[Bb][Ii][Nn]"},
        {"data_1?.b2", "[Dd][Aa][Tt][Aa]_1?.[Bb]2"},
        {"*.*", "*"},
        {"*", "*"},
    };
    for (const auto& [pattern, anyCase] : cases) {
        EXPECT_EQ(anyCasePattern(pattern), anyCase) << pattern;
    }
}

} // namespace
} // namespace boardload
