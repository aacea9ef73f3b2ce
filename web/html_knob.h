#pragma once
// A knob on a canvas element of the page: the window side of the knob model over the element,
// turned by the page's gestures (a vertical drag, the wheel, keys), which the page's script hands
// to it.

#include "presetedit/knob_gesture.h"
#include "presetedit/knob_model.h"
#include "web/html_canvas.h"

#include <string>

namespace web {

class HtmlKnob final : public presetedit::KnobWindow {
public:
    // The element's id; the side it is laid out with (the knob keeps itself square).
    HtmlKnob(const std::string& elementId, int width, int height);
    HtmlKnob(const HtmlKnob&) = delete;
    HtmlKnob& operator=(const HtmlKnob&) = delete;

    presetedit::KnobModel& model() { return knob; }
    presetedit::KnobGesture& gesture() { return turning; }

    // The element's events.
    void focusChanged(bool focused);
    // A fresh surface, drawn whole: after the page's device pixels changed (a zoom, another
    // screen).
    void renewSurface();

    int width() const override { return side; }
    int height() const override { return side; }
    bool isEnabled() const override { return true; }
    bool isVisible() const override { return true; }
    bool hasFocus() const override { return focus; }
    void takeFocus() override { surface.focus(); }
    void setSize(int newSide) override;
    presetedit::Canvas& canvas() override { return surface; }
    // The page has no paint cycle to wait for: drawn at once.
    void invalidate() override { knob.Paint(); }

private:
    HtmlCanvas surface;
    int side = 0;
    bool focus = false;
    presetedit::KnobModel knob;
    presetedit::KnobGesture turning{knob};
};

} // namespace web
