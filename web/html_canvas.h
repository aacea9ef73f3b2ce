#pragma once
// The knob's Canvas over an HTML canvas element of the page, named by its id. Figures land on the
// element at once, so a position change redraws the indicator alone. Lines are set pixel by pixel
// in the element's device pixels: erasing redraws a line in the face colour, which only covers
// every pixel of the old one when no edge pixels are blended. Colour roles come from the
// element's style (--knob-face, --knob-highlight, --knob-shadow, --knob-caption); the parent's
// colour is transparency, so the page shows through.

#include "presetedit/canvas.h"

#include <string>

namespace web {

class HtmlCanvas final : public presetedit::Canvas {
public:
    explicit HtmlCanvas(std::string elementId);

    // A blank surface of this size in CSS pixels, in as many device pixels as the page has
    // for them now.
    void resize(int width, int height);
    void focus();

    void setPenColor(presetedit::Color color) override { penColor = color; }
    void setPenWidth(int width) override { penWidth = width; }
    void setBrushColor(presetedit::Color color) override { brushColor = color; }
    void setBrushStyle(presetedit::BrushStyle style) override { brushStyle = style; }
    void ellipse(presetedit::Rect box) override;
    void arc(presetedit::Rect box, presetedit::Point from, presetedit::Point to) override;
    void line(presetedit::Point from, presetedit::Point to) override;
    void polyline(std::span<const presetedit::Point> points) override;
    void fillRect(presetedit::Rect box) override;

private:
    std::string id;
    presetedit::Color penColor = presetedit::Black;
    int penWidth = 1;
    presetedit::Color brushColor = presetedit::Rgb{255, 255, 255};
    presetedit::BrushStyle brushStyle = presetedit::BrushStyle::Solid;
};

} // namespace web
