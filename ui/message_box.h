#pragma once
// The window's message boxes: captioned with the window's title, without
// an icon, with one of the three button sets the engine asks with.
#include <QString>
#include <functional>

#include "platform/prompt.h"

class QWidget;

namespace tessik {

// Shows `text` modally over `owner` and returns the button pressed. Runs on
// the GUI thread only.
using MessageBoxFn = std::function<PromptAnswer(QWidget* owner, const QString& text, PromptButtons buttons)>;
// The same with the check box "Do the same for the rest of this run" under
// the text; `sameForRest` tells whether it was ticked.
using QuestionBoxFn =
    std::function<PromptAnswer(QWidget* owner, const QString& text, PromptButtons buttons, bool& sameForRest)>;

// The real message box (QMessageBox). Closing it without a button (Esc or
// the close box) answers Cancel or Abort where the set has one, else Ok.
// `defaultAnswer` is the button Enter presses; by default the first of the
// set (Abort, or OK).
PromptAnswer ShowMessageBox(QWidget* owner, const QString& text, PromptButtons buttons);
PromptAnswer ShowMessageBox(QWidget* owner, const QString& text, PromptButtons buttons, PromptAnswer defaultAnswer);
// The real message box with the check box.
PromptAnswer ShowQuestionBox(QWidget* owner, const QString& text, PromptButtons buttons, bool& sameForRest);

// The end-of-run report: `text` in the box, OK alone; when `whole` says
// more, it is offered under "Show Details..." to scroll through and copy.
using ReportBoxFn = std::function<void(QWidget* owner, const QString& text, const QString& whole)>;
void ShowReportBox(QWidget* owner, const QString& text, const QString& whole);

// The object name of the check box, for the tests that tick it.
inline constexpr const char* kSameForRestName = "tessikSameForRest";

}  // namespace tessik
