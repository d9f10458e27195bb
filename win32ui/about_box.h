#pragma once
// The About box from dialog template 100, and its entry in the main
// dialog's system menu (string 101, command 16), in the window's language.
#include <windows.h>

#include "language_resources.h"

namespace tessik::win {

// Appends a separator and the About entry to `dialog`'s system menu; adds
// nothing when the window has no system menu or string 101 is empty.
void AddAboutEntry(const CLanguageResources& resources, HWND dialog);
// Runs the About box modally over `owner`; its result is not used.
void ShowAboutBox(const CLanguageResources& resources, HWND owner);

}  // namespace tessik::win
