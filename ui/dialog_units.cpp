/*
 * Converts a template's dialog units to pixels and picks the font they are measured with.
 * TemplateFont makes the font, BaseUnitsOf measures it, and DialogUnitsToPixels scales rectangles
 * by the result through MulDiv.
 */
#include "dialog_units.h"

#include <QFontMetrics>
#include <QStringList>
#include <cstdint>

namespace tessik {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    // The sign is set aside so that adding half the divisor rounds away from zero both ways: -7 *
    // 1 / 2 becomes (7 + 1) / 2 = 4, returned as -4.
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t p = product < 0 ? -product : product;
    const std::int64_t d = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
    const std::int64_t q = (p + d / 2) / d;
    return static_cast<int>(negative ? -q : q);
}

CDialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int fontHeight) {
    // Halving last rounds the average of 52 letters: an advance of 390 gives 15, then (15 + 1) / 2
    // = 8.
    return {(alphabetWidth / 26 + 1) / 2, fontHeight};
}

CDialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnitsFromMetrics(width, metrics.height());
}

QRect DialogUnitsToPixels(const QRect& du, const CDialogBaseUnits& units) {
    // Size is scaled apart from position: at a base width of 7, 50 units become 350 / 4, rounded
    // to 88.
    return QRect(MulDiv(du.x(), units.m_cx, 4), MulDiv(du.y(), units.m_cy, 8),
                 MulDiv(du.width(), units.m_cx, 4), MulDiv(du.height(), units.m_cy, 8));
}

QFont TemplateFont(const QString& face, int points, int weight, bool italic) {
    QFont font;
    QStringList families{face};
    // "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" are Windows fonts; their free
    // counterparts carry the same metrics closely enough for the layout.
    if (face.contains(QStringLiteral("Ｐゴシック")) || face.compare(QLatin1String("MS PGothic"), Qt::CaseInsensitive) == 0)
        families << QStringLiteral("MS PGothic") << QStringLiteral("IPAPGothic") << QStringLiteral("IPA Pゴシック");
    families << QStringLiteral("IPAGothic") << QStringLiteral("Noto Sans CJK JP");
    // The families are tried in order, so the template's own face comes first.
    font.setFamilies(families);
    font.setPointSize(points);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

}  // namespace tessik
