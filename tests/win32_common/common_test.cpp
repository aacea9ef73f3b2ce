/*
 * Checks the UTF-8 and UTF-16 conversions in both directions, on well-formed and on broken text,
 * then reads the icon, manifest and version resource out of the running test program itself. The
 * version text must agree with versionLine(), so the resource and the code have to carry the same
 * version.
 */
#include "version/version.h"
#include "win32/common/utf16.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace tonquill::win32 {
namespace {

TEST(Utf16, TextCrossesBothWays) {
    struct Case {
        std::string utf8;
        std::wstring utf16;
    };
    const std::vector<Case> cases = {
        {"", L""},
        {"bank.tqb", L"bank.tqb"},
        {"C:\\B\xc3\xa4nke\\\xe2\x82\xac.tqb", L"C:\\B\u00e4nke\\\u20ac.tqb"},
        // Beyond the basic plane: a surrogate pair.
        {"\xf0\x9f\x8e\xb9", L"\xd83c\xdfb9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(toUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

// The byte FF never occurs in UTF-8, and D800 is half a surrogate pair without its other half.
// Each becomes one U+FFFD, which is EF BF BD in UTF-8, and the characters on both sides survive.
TEST(Utf16, BrokenTextBecomesReplacementCharacters) {
    EXPECT_EQ(toUtf16("a\xff-"), L"a\ufffd-");
    EXPECT_EQ(toUtf8(std::wstring(L"a\xd800-")), "a\xef\xbf\xbd-");
}

// The resources tonquill_win32_resources gave this program.
TEST(ProgramResources, IconManifestAndVersion) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    HANDLE icon = LoadImageW(self, MAKEINTRESOURCEW(128), IMAGE_ICON, 32, 32, 0);
    EXPECT_NE(icon, nullptr);
    EXPECT_NE(FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr)
        << "no manifest";

    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));
    // VerQueryValueW points version into info's buffer, so info must outlive the comparison.
    wchar_t* version = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&version), &length));
    EXPECT_EQ("boardload " + toUtf8(version), versionLine("boardload"));
}

} // namespace
} // namespace tonquill::win32
