#pragma once
// The window fits the screen it opens on: a dialog template that would make
// a window larger than the screen's available area (a high scale on a small
// screen) is built with a smaller font, which shrinks every control with
// it, down to a least size that is still readable.
#include "dialog_template.h"

class QScreen;

namespace tessik {

// The smallest font the window is shrunk to: 6 points.
inline constexpr int kLeastFontPoints = 6;

// The largest font size, from the template's own down to kLeastFontPoints,
// at which the window of `tmpl`, with `extraLines` lines of its font added
// below (what the window adds to the template) and room for its frame,
// fits `screen`'s available area; the least size when none fits; the
// template's own when there is no screen.
int FittingFontPoints(const CDialogTemplate& tmpl, int extraLines, const QScreen* screen);

}  // namespace tessik
