/*
 * Serves strings and icons from the compiled-in resource file. Each loader calls EnsureResources
 * first, since the ":/res" paths resolve only after registration.
 */
#include "resources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "translations.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitTessikResources() { Q_INIT_RESOURCE(tessik); }

namespace tessik {

void EnsureResources() {
    // The static's initializer runs once, on the first call; the comma expression gives the void
    // call a value to store.
    static const bool done = (InitTessikResources(), true);
    (void)done;
}

QString LoadResString(int id) {
    EnsureResources();
    QFile file(QStringLiteral(":/res/strings.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    // An id missing from the table reaches the translation as an empty string.
    return TranslatedResString(table.value(QString::number(id)).toString());
}

QIcon AppIcon() {
    EnsureResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/icon_128.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/res/icon_128_256.png"), QSize(256, 256));
    return icon;
}

QPixmap AppIconPixmap() {
    EnsureResources();
    return QPixmap(QStringLiteral(":/res/icon_128.png"));
}

}  // namespace tessik
