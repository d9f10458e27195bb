/*
 * Chooses the resource language by primary language alone, so the sublanguage makes no difference.
 */
#include "window_language.h"

namespace tessik::win {

LANGID WindowLanguageFor(LANGID uiLanguage) {
    return PRIMARYLANGID(uiLanguage) == LANG_JAPANESE ? kLanguageJapanese : kLanguageEnglish;
}

LANGID SystemWindowLanguage() { return WindowLanguageFor(GetUserDefaultUILanguage()); }

}  // namespace tessik::win
