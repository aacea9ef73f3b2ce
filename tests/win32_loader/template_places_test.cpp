// Each template of the loader as the system builds it from the in-memory template: the window's
// caption, font and size, and every control where MapDialogRect puts its dialog units, of its
// class, shown or hidden as the template starts it.

#include "boardload/dialog_layout.h"
#include "boardload/resources.h"
#include "tests/win32_loader/win32_test_support.h"
#include "win32/boardload/dialog_template.h"
#include "win32/boardload/win32_dialog_host.h"
#include "win32/common/utf16.h"

#include <gtest/gtest.h>
#include <vector>

namespace boardload::win32 {
namespace {

// The place and size in pixels, each converted by itself as the dialog manager converts them.
RECT mapped(HWND dialog, const DialogRect& units) {
    RECT rect{units.x, units.y, units.width, units.height};
    MapDialogRect(dialog, &rect);
    return {rect.left, rect.top, rect.left + rect.right, rect.top + rect.bottom};
}

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

class TemplatePlaces : public ::testing::TestWithParam<int> {};

TEST_P(TemplatePlaces, EveryControlIsWhereItsDialogUnitsPutIt) {
    const DialogTemplate& layout = *findDialogTemplate(GetParam());
    Dialog dialog(layout.id);
    Win32DialogHost host(dialog, nullptr);
    const HWND window = host.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(test::textOf(window), layout.caption);

    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(tonquill::win32::toUtf8(font.lfFaceName), layout.fontName);
    RECT client{};
    GetClientRect(window, &client);
    const RECT size = mapped(window, {0, 0, layout.width, layout.height});
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    // The dialog manager makes the controls in the template's order, which is their order among
    // the window's children.
    HWND child = GetWindow(window, GW_CHILD);
    for (const ControlTemplate& control : layout.controls) {
        SCOPED_TRACE(control.text);
        SCOPED_TRACE(control.id);
        ASSERT_NE(child, nullptr);
        if (control.id != IdNone) {
            EXPECT_EQ(child, host.control(control.id));
        }
        EXPECT_EQ(classOf(child), controlClass(control.kind));
        const RECT want = mapped(window, control.rect);
        const RECT place = test::placeInParent(child);
        EXPECT_EQ(place.left, want.left);
        EXPECT_EQ(place.top, want.top);
        if (control.kind == ControlKind::Icon) {
            // An icon takes the icon's size.
            EXPECT_EQ(place.right - place.left, IconPixels);
            EXPECT_EQ(place.bottom - place.top, IconPixels);
        } else if (control.kind == ControlKind::DropDownList) {
            // The template's height is that of the opened list; the closed box is as high as
            // its font needs.
            EXPECT_EQ(place.right, want.right);
        } else {
            EXPECT_EQ(place.right, want.right);
            EXPECT_EQ(place.bottom, want.bottom);
        }
        const bool visible = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
        EXPECT_EQ(visible, (control.style & StyleHidden) == 0);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "a control the template does not have";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TemplatePlaces,
                         ::testing::Values(IdAboutDialog, IdLoaderDialog, IdReadBackDialog),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Dialog" + std::to_string(param.param);
                         });

} // namespace
} // namespace boardload::win32
