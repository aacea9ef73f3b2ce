#pragma once
// A knob on a canvas element of the page: the window side of the knob model over the element,
// whose events the page's script hands to the model as the Qt widget hands its own.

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

    // The element's events.
    void focusChanged(bool focused);
    // The model takes the angle from the latest movement; a press may come where no movement
    // was told (a touch, a pointer that jumped), so a press first moves there.
    void mouseDown(presetedit::MouseButton button, int x, int y);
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
};

} // namespace web
