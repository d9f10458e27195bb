#pragma once
// The window fits the screen it opens on: a dialog that would be larger
// than its monitor's work area (a high scale on a small screen) is shown
// with a smaller font, which shrinks every control with it, down to a least
// size that is still readable.
#include <windows.h>

#include <functional>
#include <vector>

namespace tessik::win {

// A dialog's outer size and the work area of the monitor it opens on, in
// pixels.
struct DialogRoom {
    SIZE m_window{};
    SIZE m_area{};
};

// The smallest font the window is shrunk to: 6 points.
inline constexpr WORD kLeastFontPoints = 6;

// `tmpl` with the largest font size, from its own down to
// kLeastFontPoints, at which `measure` finds the dialog inside the work
// area; the least size when none fits; `tmpl` as it is when it has no font.
std::vector<BYTE> FitTemplate(std::vector<BYTE> tmpl, const std::function<DialogRoom(const std::vector<BYTE>&)>& measure);

// Creates the dialog of `tmpl` hidden, where the real one will open, and
// measures it with `extraLines` lines of its font added below (what the
// window adds to the template).
DialogRoom MeasureDialog(HINSTANCE instance, const std::vector<BYTE>& tmpl, int extraLines = 0);

}  // namespace tessik::win
