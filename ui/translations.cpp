#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

// The compiled translations live in a resource of this static library;
// Q_INIT_RESOURCE must be used outside any namespace.
static void InitTranslationResources() { Q_INIT_RESOURCE(tessik_translations); }

namespace tessik {

WindowLanguage WindowLanguageOf(const QLocale& locale) {
    const QStringList languages = locale.uiLanguages();
    const QLocale first = languages.isEmpty() ? locale : QLocale(languages.first());
    return first.language() == QLocale::Japanese ? WindowLanguage::Japanese : WindowLanguage::English;
}

bool InstallAppTranslations(QCoreApplication& app) {
    static const bool registered = (InitTranslationResources(), true);
    (void)registered;
    const QString name = WindowLanguageOf(QLocale::system()) == WindowLanguage::Japanese
                             ? QStringLiteral(":/i18n/tessik_ja.qm")
                             : QStringLiteral(":/i18n/tessik_en.qm");
    auto* translator = new QTranslator(&app);
    if (!translator->load(name)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool InstallQtTranslations(QCoreApplication& app) {
    // Qt's texts follow the window's language, so that a French desktop
    // does not get French buttons under English texts.
    if (WindowLanguageOf(QLocale::system()) != WindowLanguage::Japanese) return false;
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString TranslatedTemplateText(const QString& text) {
    return text.isEmpty() ? text : QCoreApplication::translate("dialog", text.toUtf8().constData());
}

QString TranslatedResString(const QString& text) {
    return text.isEmpty() ? text : QCoreApplication::translate("strings", text.toUtf8().constData());
}

}  // namespace tessik
