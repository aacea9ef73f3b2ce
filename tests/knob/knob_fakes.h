/*
 * Lets knob tests run without a real window by recording what the knob draws and holding the state
 * it asks for. Canvas calls become text lines kept in drawing order, so a test can compare a whole
 * paint with a list of strings. The window and the label are plain public state: a test sets a
 * flag and then calls the knob's matching handler itself, because the fakes report no change back
 * to it.
 */
#pragma once
// Stand-ins for the window a knob lives in: a canvas that writes every call down as a line of
// text, a window with settable size, enable, visibility and focus, and a label.

#include "presetedit/knob_model.h"

#include <cstdio>
#include <string>
#include <vector>

namespace presetedit::testing {

// A role gives its name and an Rgb gives hex digits, so Rgb{1, 2, 3} becomes #010203. A role
// without a case here would reach std::get<Rgb>, which throws, so a new role needs its own case.
inline std::string colorName(Color color) {
    if (const auto* role = std::get_if<ColorRole>(&color)) {
        switch (*role) {
        case ColorRole::Face:
            return "Face";
        case ColorRole::Highlight:
            return "Highlight";
        case ColorRole::Shadow:
            return "Shadow";
        case ColorRole::Caption:
            return "Caption";
        case ColorRole::Parent:
            return "Parent";
        }
    }
    const Rgb rgb = std::get<Rgb>(color);
    // Room for the hash, six hex digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    return text;
}

class RecordingCanvas final : public Canvas {
public:
    // Grows until the test clears it, so clear it before the step whose drawing is to be compared.
    std::vector<std::string> calls;

    void setPenColor(Color color) override { calls.push_back("pen " + colorName(color)); }
    void setPenWidth(int width) override { calls.push_back("width " + std::to_string(width)); }
    void setBrushColor(Color color) override { calls.push_back("brush " + colorName(color)); }
    void setBrushStyle(BrushStyle style) override {
        calls.push_back(style == BrushStyle::Solid ? "brush solid" : "brush clear");
    }
    void ellipse(Rect box) override { calls.push_back("ellipse " + text(box)); }
    void arc(Rect box, Point from, Point to) override {
        calls.push_back("arc " + text(box) + " from " + text(from) + " to " + text(to));
    }
    void line(Point from, Point to) override {
        calls.push_back("line " + text(from) + " " + text(to));
    }
    void polyline(std::span<const Point> points) override {
        std::string call = "polyline";
        for (const Point& point : points) {
            call += ' ';
            call += text(point);
        }
        calls.push_back(call);
    }
    void fillRect(Rect box) override { calls.push_back("fill " + text(box)); }

private:
    static std::string text(Point point) {
        return std::to_string(point.x) + "," + std::to_string(point.y);
    }
    static std::string text(Rect box) {
        return std::to_string(box.left) + "," + std::to_string(box.top) + "," +
               std::to_string(box.right) + "," + std::to_string(box.bottom);
    }
};

class FakeKnobWindow final : public KnobWindow {
public:
    int clientWidth = 40;
    int clientHeight = 40;
    bool enabled = true;
    bool visible = true;
    bool focused = false;
    int invalidations = 0;
    RecordingCanvas recorder;

    int width() const override { return clientWidth; }
    int height() const override { return clientHeight; }
    bool isEnabled() const override { return enabled; }
    bool isVisible() const override { return visible; }
    bool hasFocus() const override { return focused; }
    void takeFocus() override { focused = true; }
    // Stores the new side without calling the knob's onResize, so a resize made by the knob does
    // not come back to it as an event.
    void setSize(int side) override { clientWidth = clientHeight = side; }
    Canvas& canvas() override { return recorder; }
    void invalidate() override { ++invalidations; }
};

class FakeKnobLabel final : public KnobLabel {
public:
    std::string caption;
    bool enabled = true;
    bool visible = true;

    void setCaption(const std::string& text) override { caption = text; }
    void setEnabled(bool value) override { enabled = value; }
    void setVisible(bool value) override { visible = value; }
};

} // namespace presetedit::testing
