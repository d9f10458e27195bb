#pragma once
// A question of the copy thread that offers "Do the same for the rest of
// this run": the system's task dialog with the question's buttons and the
// choice as its check box. Where the system has no task dialog, the plain
// message box asks without the choice.
#include <windows.h>

#include <string>

#include "language_resources.h"
#include "platform/prompt.h"

namespace tessik::win {

// Shows `text` (UTF-8) modally over `owner` with `buttons` and the choice;
// `sameForRest` tells whether the user ticked it. GUI thread only.
PromptAnswer ShowQuestionOfferingRest(HWND owner, const std::wstring& caption, const std::string& text,
                                      PromptButtons buttons, const CLanguageResources& resources, bool& sameForRest);

}  // namespace tessik::win
