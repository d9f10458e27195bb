#pragma once
// The program's own resources: string table, icon 128, and the registration
// of the compiled-in resource file.
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "ui_logic/control_ids.h"

namespace tessik {

// Registers the compiled-in resources once; safe to call any number of times.
void EnsureResources();
// String resource `id`, empty when there is none.
QString LoadResString(int id);
// Icon resource 128 in all its sizes.
QIcon AppIcon();
// Icon resource 128 at 32 x 32 pixels, the standard icon size.
QPixmap AppIconPixmap();

}  // namespace tessik
