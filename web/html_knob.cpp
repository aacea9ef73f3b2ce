#include "web/html_knob.h"

namespace web {

HtmlKnob::HtmlKnob(const std::string& elementId, int width, int height)
    : surface(elementId), knob(*this) {
    knob.onResize(width, height);
    knob.onCreate();
    knob.Paint();
}

void HtmlKnob::focusChanged(bool focused) {
    focus = focused;
    if (focused) {
        knob.onFocusIn();
    } else {
        knob.onFocusOut();
    }
}

void HtmlKnob::renewSurface() {
    surface.resize(side, side);
    knob.Paint();
}

void HtmlKnob::setSize(int newSide) {
    side = newSide;
    surface.resize(side, side);
}

} // namespace web
