/*
 * Fits texts and progress values into widgets of fixed size. Figures and multi-line texts shrink
 * in font until they fit or reach the least size, paths lose their middle instead, and bar values
 * are brought into a range the bar accepts.
 */
#include "display_fit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace tessik {
namespace {

// QLineEdit keeps this many pixels free on each side of its text.
constexpr int kLineEditTextMargin = 2;
// Below this size a figure is no longer readable.
constexpr qreal kLeastPointSize = 5.0;
constexpr qreal kPointStep = 0.5;

}  // namespace

// Rebuilds the frame option that a line edit draws itself with and asks the style for the contents
// inside it, so the room follows the current style and frame. Text margins and the fixed gap on
// both sides then come off.
int TextRoomOf(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.contentsRect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kLineEditTextMargin;
}

void SetFittingText(QLineEdit& box, const QString& text, const QFont& base) {
    const int room = TextRoomOf(box);
    // Each call starts from the base font, not the box's current one, so a shorter text gets its
    // full size back.
    QFont font = base;
    if (font.pointSizeF() > 0) {
        // The next size is tested before it is taken, so a 9 point base stops at 5 at the lowest,
        // and a base already below that stays as it is. A font set in pixels has a point size of
        // -1 and skips the loop.
        while (font.pointSizeF() - kPointStep >= kLeastPointSize && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPointSizeF(font.pointSizeF() - kPointStep);
    }
    if (box.font() != font) box.setFont(font);
    box.setText(text);
    // A right-aligned box that still cannot show it all shows its end.
    box.setCursorPosition(static_cast<int>(text.size()));
}

void SetFittingLines(QLabel& label, const QString& text, const QFont& base) {
    const int room = label.contentsRect().width() - 2 * label.margin();
    // The widest line decides, since all lines share one font.
    auto widest = [&text](const QFont& font) {
        const QFontMetrics metrics(font);
        int width = 0;
        for (const QString& line : text.split(u'\n')) width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    QFont font = base;
    if (font.pointSizeF() > 0) {
        while (font.pointSizeF() - kPointStep >= kLeastPointSize && widest(font) > room)
            font.setPointSizeF(font.pointSizeF() - kPointStep);
    }
    if (label.font() != font) label.setFont(font);
    label.setText(text);
    // The tooltip appears only when even the least size is too wide, and is cleared once a text
    // fits again.
    label.setToolTip(widest(font) > room ? text : QString());
}

void SetElidedPath(QLabel& label, const QString& path) {
    // QLabel indents its text by half an "x" when it has a frame and no
    // indent of its own.
    const int indent = label.indent() >= 0 ? label.indent()
                                           : (label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(u'x') / 2 : 0);
    // A label narrower than its margins would give a negative room, so it is held at 0.
    const int room = std::max(0, label.contentsRect().width() - 2 * label.margin() - indent);
    label.setText(label.fontMetrics().elidedText(path, Qt::ElideMiddle, room));
    label.setToolTip(path);
}

void SetBarValue(QProgressBar& bar, const BarValue& value) {
    const int range = std::max(value.m_nRange, 0);
    // A Qt bar with range 0 to 0 shows a busy animation; 0 of 1 draws an empty bar instead.
    if (range == 0) {
        bar.setRange(0, 1);
        bar.setValue(0);
        return;
    }
    // The range goes first because setValue ignores a value outside the current range. The clamp
    // keeps an overshoot visible as a full bar: 120 of 100 shows 100.
    bar.setRange(0, range);
    bar.setValue(std::clamp(value.m_nPos, 0, range));
}

}  // namespace tessik
