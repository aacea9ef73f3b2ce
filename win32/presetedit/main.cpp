// presetedit.exe: the preset editor's Win32 window. One window; closing it ends the program.
//
//     presetedit [--] [FILE]  the window, with FILE loaded as its Load button would
//     presetedit --version

#include "version/window_command_line.h"
#include "win32/common/utf16.h"
#include "win32/common/windowed_start.h"
#include "win32/presetedit/preset_window.h"

#include <commctrl.h>
#include <exception>
#include <ole2.h>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    tonquill::win32::sayToParentConsole();
    const tonquill::win32::CommandLine line;
    if (const std::optional<int> exitCode =
            tonquill::exitBeforeWindow("presetedit", line.argc(), line.argv())) {
        return *exitCode;
    }
    const std::optional<std::vector<std::string>> files =
        tonquill::fileArguments("presetedit", "[--] [FILE]", line.argc(), line.argv());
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
            if (window.takeEditKey(message)) {
                continue;
            }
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
