#pragma once
// How the window's status controls show what the tick gives them without
// losing a character or a digit: the figures of the read-only boxes in a
// smaller font when they would not fit, long paths shortened in the middle
// with the whole path as the tool tip, and bars that never turn into Qt's
// busy animation.
#include <QFont>
#include <QString>

#include "engine/progress_snapshot.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace tessik {

// Puts `text` into `box` in the largest font, up to `base`, in which it
// fits whole, down to a least size in which it is still readable (then the
// box shows the text's end, where the unit is).
void SetFittingText(QLineEdit& box, const QString& text, const QFont& base);

// Puts the lines of `text` into `label` in the largest font, up to `base`,
// in which the widest line fits, down to the same least size; the tool tip
// holds the whole text should even that not be enough.
void SetFittingLines(QLabel& label, const QString& text, const QFont& base);

// The width in pixels that `box` has for its text.
int TextRoomOf(const QLineEdit& box);

// Shows `path` in `label`, shortened in the middle with "…" when it is
// wider than the label, so that the file name stays visible; the tool tip
// holds the whole path (none when the path is empty).
void SetElidedPath(QLabel& label, const QString& path);

// Draws `value` on `bar`. A range of 0 (nothing to copy, no file yet) shows
// an empty bar: Qt would animate a bar whose range is 0 as busy.
void SetBarValue(QProgressBar& bar, const BarValue& value);

}  // namespace tessik
