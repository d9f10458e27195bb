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

    PromptAnswer Ask(const Question& question) override;
    // In ask mode an answer may add "a" ("ia", "o a", "ignore all") to give
    // it for the rest of the run too (ui_logic/rest_of_run.h says which).
    PromptAnswer AskOfferingRest(const Question& question, bool& sameForRest) override;
    using IPrompt::Ask;
    using IPrompt::AskOfferingRest;
    // Tells a question that was answered for the rest of the run earlier,
    // with that answer.
    void TellRepeated(const std::string& text, PromptAnswer answer);

    // The answers of --on-error=stop and --on-error=skip are StopAnswer and
    // SkipAnswer (platform/prompt.h); StopAnswer is also given on end of
    // input and after a stop signal.
    // A typed answer ("i", "Ignore", " r") for this button set; false when
    // it names none of the buttons.
    static bool ParseAnswer(const std::string& typed, PromptButtons buttons,
                            PromptAnswer& answer);
    // The same, where "a" after an answer that passes the item over sets
    // `sameForRest` (after any other answer it is not understood).
    static bool ParseAnswer(const std::string& typed, PromptButtons buttons,
                            PromptAnswer& answer, bool& sameForRest);
    // The question as the terminal shows it: control bytes of the names
    // escaped, but the line break before the reason kept as a line break.
    static std::string QuestionText(const std::string& text);
    static const char* AnswerName(PromptAnswer answer);

private:
    PromptAnswer AskOnTerminal(const std::string& text, PromptButtons buttons, bool* sameForRest);

    CTerminal& m_terminal;
    const ErrorMode m_mode;
    const int m_answerFd;
};

}  // namespace tessik::cli
