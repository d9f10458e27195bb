#pragma once
// The engine's questions on the command line: every question is written to
// standard error, and answered by the user on the terminal or by the policy
// that --on-error chose, which then says which answer it gave. Called on the
// copy thread.
#include "options.h"
#include "platform/prompt.h"
#include "terminal.h"

namespace tessik::cli {

class CTerminalPrompt : public IPrompt {
public:
    // `answerFd`: where typed answers come from in ask mode (not owned).
    CTerminalPrompt(CTerminal& terminal, ErrorMode mode, int answerFd);

    PromptAnswer Ask(const std::string& text, PromptButtons buttons) override;

    // The answers of --on-error=stop and --on-error=skip are StopAnswer and
    // SkipAnswer (platform/prompt.h); StopAnswer is also given on end of
    // input and after a stop signal.
    // A typed answer ("i", "Ignore", " r") for this button set; false when
    // it names none of the buttons.
    static bool ParseAnswer(const std::string& typed, PromptButtons buttons,
                            PromptAnswer& answer);
    static const char* AnswerName(PromptAnswer answer);

private:
    PromptAnswer AskOnTerminal(const std::string& text, PromptButtons buttons);

    CTerminal& m_terminal;
    const ErrorMode m_mode;
    const int m_answerFd;
};

}  // namespace tessik::cli
