#pragma once
// The window in the desktop's language: Japanese on a Japanese desktop,
// English everywhere else. The program's own texts come from two Qt
// Linguist translations compiled into the program (res/translations/):
// tessik_en turns the Japanese texts of the dialog templates, the string
// table and the version block into English, tessik_ja turns the texts that
// were written in English (the end-of-run report) into Japanese. Qt's own
// texts (message-box buttons, the folder dialog) come from Qt's
// translations where it has one for the language. The engine's prompts
// stay English.
class QCoreApplication;
class QLocale;
class QString;

namespace tessik {

enum class WindowLanguage { Japanese, English };

// Japanese when the first of the locale's interface languages (LANGUAGE,
// then LC_ALL, LC_MESSAGES, LANG) is Japanese; English otherwise.
WindowLanguage WindowLanguageOf(const QLocale& locale);

// Installs the program's translation for the system locale's language on
// `app`. False when it cannot be loaded (a build fault: the texts then stay
// as they are written).
bool InstallAppTranslations(QCoreApplication& app);

// On a Japanese desktop, loads qtbase's Japanese translation and installs
// it on `app`. False elsewhere, and when Qt's translations are missing: Qt's
// texts then stay English.
bool InstallQtTranslations(QCoreApplication& app);

// A text of the dialog templates and of the string table as the installed
// translation has it.
QString TranslatedTemplateText(const QString& text);
QString TranslatedResString(const QString& text);

}  // namespace tessik
