#pragma once
// How a face lays out a dialog's template, beyond the places and sizes of its controls (in
// dialog_units.h): where a press on a control goes, which controls lie beneath the others, when
// a text wraps, how many rows a list opens with, how large an icon is.

#include "boardload/resources.h"

namespace boardload {

// An icon control takes the size of the program's icon, in pixels, whatever its template says.
constexpr int IconPixels = 32;

// The template a face builds a dialog's window from: the dialog's own, or an empty window for a
// number without a template.
const DialogTemplate& windowTemplate(int templateId);
// Group boxes, icons and the texts that do not report clicks: a press on them is a press on the
// dialog's surface.
bool letsPressesThrough(const ControlTemplate& control);
// A text that reports clicks: a press on it is a click of the control.
bool reportsClicks(const ControlTemplate& control);
// Group boxes frame the controls inside them, beneath them.
bool liesBeneath(const ControlTemplate& control);
// A text with room for more lines wraps at its blanks; a one-line text stays on its line, where
// a last letter wider than the template's font allowed costs a pixel, not the line.
bool textWraps(int heightPixels, int lineHeight);
// The template's height of a drop-down list is that of the opened list, the closed box's own
// height included: the rows that fit below the box, one at least.
int openListRows(int listHeight, int boxHeight, int rowHeight);

} // namespace boardload
