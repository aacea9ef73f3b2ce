// A text as a JSON string: what the console's --json lines and the page's module hand on, any
// bytes of a file or device name included.

#include "boardload/json_text.h"

#include <gtest/gtest.h>
#include <string>

namespace boardload {
namespace {

TEST(JsonText, EscapesWhatJsonMustAndKeepsOnlyUtf8) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", "\"\""},
        {"Tonquill Q6S", "\"Tonquill Q6S\""},
        {"say \"OK\" \\ go", "\"say \\\"OK\\\" \\\\ go\""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"Gérard’s port", "\"Gérard’s port\""},
        {"\xff"
         "ab",
         "\"\\ufffdab\""},
        {"end \xc3", "\"end \\ufffd\""},
        {"\xc3(", "\"\\ufffd(\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonText(c.text), c.json) << c.text;
    }
}

} // namespace
} // namespace boardload
