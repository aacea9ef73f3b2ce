#pragma once
// The knob as a window of its own class: it hands the window's messages to the knob model,
// which draws through GDI on the window's own device context. A press counts only inside the
// disc, as the window's elliptic region tells; WM_GETOBJECT answers with a slider.

#include "presetedit/knob_model.h"
#include "win32/presetedit/gdi_canvas.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <windows.h>

namespace presetedit::win32 {

template <typename Owner> LRESULT CALLBACK ownedWindowProc(HWND, UINT, WPARAM, LPARAM);

class KnobAccessible;

class KnobControl final : private KnobWindow {
public:
    static constexpr const wchar_t* ClassName = L"TonquillKnob";
    static void registerClass(HINSTANCE instance);

    // A tab stop at the given place of parent, named for assistive technology.
    KnobControl(HWND parent, int id, RECT place, const std::wstring& name);
    ~KnobControl() override;
    KnobControl(const KnobControl&) = delete;
    KnobControl& operator=(const KnobControl&) = delete;

    HWND handle() const { return window; }
    KnobModel& model() { return knob; }
    const KnobModel& model() const { return knob; }

    // Every position update, also when nothing changed.
    std::function<void()> onChange;

    // The label beside the knob that says what its position stands for, which assistive
    // technology reads as the knob's value; without one, the position itself.
    void setReadout(HWND label) { readout = label; }
    std::wstring valueText() const;
    const std::wstring& name() const { return accessibleName; }
    void setDescription(std::wstring text) { description = std::move(text); }
    const std::wstring& Description() const { return description; }

private:
    template <typename Owner> friend LRESULT CALLBACK ownedWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool insideRegion(int x, int y) const;
    void pointerAt(int x, int y);
    LRESULT accessibleObject(WPARAM wParam, LPARAM lParam);

    // KnobWindow
    int width() const override;
    int height() const override;
    bool isEnabled() const override;
    bool isVisible() const override;
    bool hasFocus() const override;
    void takeFocus() override;
    void setSize(int side) override;
    Canvas& canvas() override;
    void invalidate() override;

    HWND window = nullptr;
    std::optional<GdiCanvas> surface;
    KnobModel knob;
    HWND readout = nullptr;
    std::wstring accessibleName;
    std::wstring description;
    KnobAccessible* accessible = nullptr; // made when first asked for; ours holds one reference
    bool trackingLeave = false;
    POINT lastPointer{-1, -1};
};

} // namespace presetedit::win32
