// The loader's window on the Win32 host over the simulated board: found at the start, a file
// dropped on it, an Update whose status lines are tonquill.exe upload's, Escape during one, and
// About from the system menu with its expert controls.

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/resources.h"
#include "sim/in_process_board.h"
#include "testing/upload_files.h"
#include "tests/cli/tonquill_run.h"
#include "tests/win32_loader/win32_test_support.h"
#include "win32/boardload/dialog_messages.h"
#include "win32/boardload/win32_dialog_host.h"
#include "win32/boardload/window_clock.h"
#include "win32/common/utf16.h"

#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace boardload::win32 {
namespace {

using test::textOf;
using ::testing::HasSubstr;

// The lines of texts, without empty ones and the line ends of Windows' console, and with the
// elapsed times as one word: a run shows whole seconds of calendar time, which two runs of the
// same transfer may count differently.
std::vector<std::string> linesOf(const std::vector<std::string>& texts) {
    const std::regex elapsed("in less than 1 second|in [0-9]+ s");
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                lines.push_back(std::regex_replace(line, elapsed, "in <time>"));
            }
        }
    }
    return lines;
}

// Every text a control is given, as the window shows it.
class ShownTexts {
public:
    explicit ShownTexts(HWND control) : window(control) {
        SetWindowSubclass(window, record, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~ShownTexts() { RemoveWindowSubclass(window, record, 1); }
    ShownTexts(const ShownTexts&) = delete;
    ShownTexts& operator=(const ShownTexts&) = delete;

    std::vector<std::string> texts;

private:
    static LRESULT CALLBACK record(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR self) {
        if (message == WM_SETTEXT) {
            reinterpret_cast<ShownTexts*>(self)->texts.push_back(
                tonquill::win32::toUtf8(reinterpret_cast<const wchar_t*>(lParam)));
        }
        return DefSubclassProc(control, message, wParam, lParam);
    }

    HWND window;
};

// The window as boardload shows it, over the simulated board in virtual time.
class LoaderWindow : public ::testing::Test {
protected:
    LoaderWindow() : bench(sim::InProcessOptions{}, clock) {
        host.initialise();
        ShowWindow(host.window(), SW_SHOW);
        runPendingMessages();
    }

    HWND control(int id) const { return host.control(id); }

    SimulatedClock clock;
    sim::InProcessBoard bench;
    LinkSystems systems{bench.systems()};
    DiskFileStore files;
    LoaderDialog loader{systems, files};
    Win32DialogHost host{loader, nullptr};
    testing::TempFolder folder;
};

TEST_F(LoaderWindow, TheStartFindsTheBoardAndTheControlsShowIt) {
    EXPECT_EQ(textOf(host.window()), "Quendal Tonquill Loader");
    EXPECT_THAT(textOf(control(IdBoardInfo)), HasSubstr("Firmware version= 1.05"));
    EXPECT_EQ(textOf(control(IdFileNameLine)), text(Text::NoFileSelected));
    EXPECT_EQ(textOf(control(IdDestinationField)), "0x0");
    const HWND memory = control(IdMemoryTypeCombo);
    EXPECT_EQ(SendMessageW(memory, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(memory, CB_GETCURSEL, 0, 0), host.comboSelection(IdMemoryTypeCombo));
    // The named board fixes the memory type.
    EXPECT_FALSE(IsWindowEnabled(memory));
    for (const int id : {IdMidiOpenTest, IdReadBackButton, IdProgressBar}) {
        EXPECT_FALSE(IsWindowVisible(control(id))) << id;
    }
    // The system menu's About entry, after a separator.
    HMENU menu = GetSystemMenu(host.window(), FALSE);
    wchar_t entry[64] = {};
    GetMenuStringW(menu, IdAboutCommand, entry, 64, MF_BYCOMMAND);
    EXPECT_EQ(tonquill::win32::toUtf8(entry), text(Text::AboutMenuEntry));
}

TEST_F(LoaderWindow, TheFirstOfTheDroppedFilesBecomesTheChosenFile) {
    const std::string preset = folder.write("my preset.TQP", testing::presetFile());
    const std::string other = folder.write("other.TQB", testing::bankFile(0x80000, "Q4SB"));
    test::dropFiles(host.window(), {preset, other});
    EXPECT_EQ(loader.session().filePath, preset);
    EXPECT_EQ(textOf(control(IdDestinationField)), "0x70000");
    EXPECT_THAT(textOf(control(IdStatusBox)), HasSubstr("Size: 0x3A words\n"));
    EXPECT_EQ(textOf(control(IdFileNameLine)),
              preset.size() <= 50
                  ? preset
                  : preset.substr(0, 17) + "..." + preset.substr(preset.size() - 30));
}

TEST_F(LoaderWindow, AboutFromTheSystemMenuRevealsItsExpertControlsOnABackgroundPress) {
    std::vector<bool> hiddenAtFirst;
    std::vector<bool> shownAfterPress;
    test::WhenShown about("About Quendal Q4 Upload", [&](HWND box) {
        const std::vector<int> expert = {IdPacketSizeField, IdPacketSizeLabel, IdSyxIdButton};
        for (const int id : expert) {
            hiddenAtFirst.push_back(!IsWindowVisible(GetDlgItem(box, id)));
        }
        // A real press on the version text, which lets presses through to the dialog's surface.
        RECT version{};
        GetWindowRect(GetDlgItem(box, IdAboutVersionText), &version);
        SetCursorPos((version.left + version.right) / 2, (version.top + version.bottom) / 2);
        INPUT clicks[2] = {};
        clicks[0].type = clicks[1].type = INPUT_MOUSE;
        clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, clicks, sizeof(INPUT));
        for (int pass = 0; pass < 200 && IsWindowVisible(GetDlgItem(box, IdAboutBoardText));
             ++pass) {
            runPendingMessages();
            Sleep(5);
        }
        for (const int id : expert) {
            shownAfterPress.push_back(IsWindowVisible(GetDlgItem(box, id)) != FALSE);
        }
        SetWindowTextW(GetDlgItem(box, IdPacketSizeField), L"64");
        test::press(box, IdOk);
    });
    SendMessageW(host.window(), WM_SYSCOMMAND, IdAboutCommand, 0);
    ASSERT_TRUE(about.seen());
    EXPECT_EQ(hiddenAtFirst, std::vector<bool>(3, true));
    EXPECT_EQ(shownAfterPress, std::vector<bool>(3, true));
    EXPECT_EQ(loader.session().DataPacketSize(), 64u);
    EXPECT_TRUE(IsWindowEnabled(host.window())) << "the owner stays disabled";
}

// As boardload runs: the board in real time, and the window's clock, whose waits run the
// window's messages.
struct RealTimeWindow {
    RealTimeWindow() {
        host.initialise();
        ShowWindow(host.window(), SW_SHOW);
        runPendingMessages();
    }

    sim::InProcessBoard bench{sim::InProcessOptions{.realTime = true}};
    WindowClock clock{bench.clock()};
    LinkSystems systems{bench.midi(), bench.serial(), clock};
    DiskFileStore files;
    LoaderDialog loader{systems, files};
    Win32DialogHost host{loader, nullptr, &clock.wakeup()};
    testing::TempFolder folder;
};

TEST(LoaderWindowInRealTime, AnUpdateShowsTheLinesOfTonquillUploadForTheSameFile) {
    RealTimeWindow shown;
    const std::string preset = shown.folder.write("demo.TQP", testing::presetFile());
    const tonquill::test::RunResult console =
        tonquill::test::runTonquillProcess({"upload", preset, "--sim"});
    ASSERT_EQ(console.exitCode, 0) << console.err;
    const std::vector<std::string> printed = linesOf({console.out});
    ASSERT_GT(printed.size(), 2u) << console.out;

    // The board's two lines, then the status box's texts from the choice of the file on.
    EXPECT_EQ(linesOf({textOf(shown.host.control(IdBoardInfo))}),
              std::vector<std::string>(printed.begin(), printed.begin() + 2));
    ShownTexts status(shown.host.control(IdStatusBox));
    test::dropFiles(shown.host.window(), {preset});
    test::press(shown.host.window(), IdUpdateButton);
    EXPECT_EQ(linesOf(status.texts), std::vector<std::string>(printed.begin() + 2, printed.end()));
    EXPECT_THAT(printed.back(), HasSubstr("0x3A words written into memory"));
    EXPECT_FALSE(IsWindowVisible(shown.host.control(IdProgressBar)));
    EXPECT_TRUE(IsWindowEnabled(shown.host.control(IdUpdateButton)));
}

TEST(LoaderWindowInRealTime, EscapeDuringAnUpdateAsksAndAbortsWithoutClosingTheWindow) {
    RealTimeWindow shown;
    Win32DialogHost& host = shown.host;
    test::dropFiles(host.window(), {shown.folder.write("my.TQP", testing::presetFile())});
    // Pressed while the transfer runs: it waits in the queue for the transfer's first wait.
    PostMessageW(host.window(), WM_KEYDOWN, VK_ESCAPE, 1);
    std::string asked;
    test::WhenShown question(ApplicationTitle, [&](HWND box) {
        asked = test::messageBoxText(box);
        test::press(box, IDOK);
    });
    test::press(host.window(), IdUpdateButton);

    ASSERT_TRUE(question.seen());
    EXPECT_EQ(asked, "Abort update process ?");
    EXPECT_THAT(textOf(host.control(IdStatusBox)), HasSubstr("Update aborted by user"));
    EXPECT_TRUE(IsWindowVisible(host.window()));
    EXPECT_TRUE(IsWindowEnabled(host.control(IdUpdateButton)));
}

} // namespace
} // namespace boardload::win32
