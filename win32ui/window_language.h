#pragma once
// The language of the window's resources: Japanese for a user whose
// interface language is Japanese, English for everyone else, as the Qt
// window chooses. Both dialogs and the string table come in both.
#include <windows.h>

namespace tessik::win {

inline constexpr LANGID kLanguageJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN);
inline constexpr LANGID kLanguageEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The resources' language for a user interface language.
LANGID WindowLanguageFor(LANGID uiLanguage);
// The resources' language for this user's interface language.
LANGID SystemWindowLanguage();

}  // namespace tessik::win
