#pragma once
// The window's message boxes: captioned with the application name, without
// an icon, with one of the three button sets the engine asks with.
#include <QString>
#include <functional>

#include "platform/prompt.h"

class QWidget;

namespace tessik {

// Shows `text` modally over `owner` and returns the button pressed. Runs on
// the GUI thread only.
using MessageBoxFn = std::function<PromptAnswer(QWidget* owner, const QString& text, PromptButtons buttons)>;

// The real message box (QMessageBox). Closing it without a button (Esc or
// the close box) answers Cancel or Abort where the set has one, else Ok.
PromptAnswer ShowMessageBox(QWidget* owner, const QString& text, PromptButtons buttons);

}  // namespace tessik
