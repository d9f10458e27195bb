/*
 * Tries font sizes downwards, measuring the template's pixel size afresh at each one, until window
 * and frame fit the screen.
 */
#include "screen_fit.h"

#include <QFontMetrics>
#include <QRect>
#include <QScreen>

#include "dialog_units.h"

namespace tessik {
namespace {

// The title bar and borders a window manager adds, in font lines.
constexpr int kFrameLines = 2;

}  // namespace

int FittingFontPoints(const CDialogTemplate& tmpl, int extraLines, const QScreen* screen) {
    if (screen == nullptr || tmpl.m_nFontPoints <= kLeastFontPoints) return tmpl.m_nFontPoints;
    const QRect area = screen->availableGeometry();
    // A 9-point template is measured at 9, 8 and 7; 6 is returned unmeasured. With extraLines 3
    // and a 20-pixel line, the height needs (3 + 2) * 20 = 100 pixels beyond the client's.
    for (int points = tmpl.m_nFontPoints; points > kLeastFontPoints; --points) {
        const QFont font = TemplateFont(tmpl.m_strFontFace, points, tmpl.m_nFontWeight, tmpl.m_bFontItalic);
        const QRect client = DialogUnitsToPixels(QRect(tmpl.m_x, tmpl.m_y, tmpl.m_cx, tmpl.m_cy), BaseUnitsOf(font));
        const int line = QFontMetrics(font).lineSpacing();
        if (client.width() + line <= area.width() && client.height() + (extraLines + kFrameLines) * line <= area.height())
            return points;
    }
    return kLeastFontPoints;
}

}  // namespace tessik
