#pragma once
// Dialog units to pixels, as Windows lays out a dialog template: the base
// units are the dialog font's average character width and its height, and
// a horizontal unit is a quarter of the width, a vertical unit an eighth of
// the height.
#include <QFont>
#include <QRect>

namespace tessik {

struct CDialogBaseUnits {
    int m_cx = 0;  // average character width in pixels
    int m_cy = 0;  // character height in pixels
};

// number * numerator / denominator, rounded half away from zero, computed in
// 64 bits; -1 when the denominator is 0 (Windows' MulDiv).
int MulDiv(int number, int numerator, int denominator);

// The base units from the pixel width of "A…Za…z" and the font height:
// width (advance / 26 + 1) / 2, as Windows' GdiGetCharDimensions.
CDialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int fontHeight);
CDialogBaseUnits BaseUnitsOf(const QFont& font);

// A rectangle in dialog units as pixels.
QRect DialogUnitsToPixels(const QRect& du, const CDialogBaseUnits& units);

// The font a template names, with the fall-backs that stand in for it where
// it is not installed (a Japanese Gothic font for "ＭＳ Ｐゴシック").
QFont TemplateFont(const QString& face, int points, int weight, bool italic);

}  // namespace tessik
