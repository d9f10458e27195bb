#pragma once
// Qt's own texts (message-box buttons, the folder dialog) in the desktop's
// language where Qt has a translation for it.
class QCoreApplication;

namespace tessik {

// Loads qtbase's translation for the system locale and installs it on
// `app`. False when there is none (the texts stay English).
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace tessik
