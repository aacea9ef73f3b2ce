// presetedit.exe: the preset editor's Win32 window. One window; closing it ends the program.
//
//     presetedit [--] [FILE]  the window, with FILE loaded as its Load button would
//     presetedit --version

#include "version/window_command_line.h"
#include "win32/common/utf16.h"
#include "win32/presetedit/preset_window.h"

#include <commctrl.h>
#include <cstdio>
#include <exception>
#include <ole2.h>
#include <optional>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The command line in UTF-8, as the core reads it.
std::vector<std::string> arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(tonquill::win32::toUtf8(wide[i]));
    }
    LocalFree(wide);
    return result;
}

// A windowed program has no console: what it says (the version, "Read Failed.", a wrong option)
// goes to the console it was started from, when its output was not sent elsewhere.
void sayOnParentConsole() {
    if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    std::FILE* ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    sayOnParentConsole();
    const std::vector<std::string> words = arguments();
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    const int argc = static_cast<int>(argv.size());
    if (const std::optional<int> exitCode =
            tonquill::exitBeforeWindow("presetedit", argc, argv.data())) {
        return *exitCode;
    }
    const std::optional<std::vector<std::string>> files =
        tonquill::fileArguments("presetedit", "[--] [FILE]", argc, argv.data());
    if (!files) {
        return 1;
    }
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The file dialogs' shell parts and the knobs' accessible objects need COM on this thread.
    OleInitialize(nullptr);
    int exitCode = 0;
    try {
        presetedit::win32::PresetWindow window(instance);
        window.onClosed = [] { PostQuitMessage(0); };
        // A file manager opens a preset with its path.
        if (!files->empty()) {
            window.loadPresetFile(files->front());
        }
        window.show(showCommand);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Tab, Shift+Tab and the arrows between the controls, as in a dialog.
            if (!IsDialogMessageW(window.handle(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        exitCode = static_cast<int>(message.wParam);
    } catch (const std::exception& error) {
        // Nothing in the editor throws on purpose; running out of memory is what can get here.
        MessageBoxW(nullptr, tonquill::win32::toUtf16(error.what()).c_str(), L"presetedit",
                    MB_OK | MB_ICONERROR);
        exitCode = 1;
    }
    OleUninitialize();
    return exitCode;
}
