#pragma once
// The window's message boxes: captioned with the application name, without
// an icon, with one of the engine's three button sets.
#include <windows.h>

#include <string>

#include "platform/prompt.h"

namespace tessik::win {

enum class DefaultButton { First, Cancel };

// The answer of the button a box returned (IDOK ... IDIGNORE, which Windows
// numbers as the prompt does); any other result, a box that could not be
// shown, counts as the answer that stops the run.
PromptAnswer AnswerOfButton(int id, PromptButtons buttons);

// Shows `text` (UTF-8) modally over `owner` and returns the button pressed;
// the buttons speak `language` where the system has it. GUI thread only.
PromptAnswer ShowMessageBox(HWND owner, const std::wstring& caption, const std::string& text, PromptButtons buttons,
                            LANGID language, DefaultButton defaultButton = DefaultButton::First);

}  // namespace tessik::win
