#include "terminal_prompt.h"

#include <cctype>

#include "answer_reader.h"
#include "stop_signal.h"
#include "version.h"

namespace tessik::cli {
namespace {

const char* Choices(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::AbortRetryIgnore: return "[a]bort, [r]etry, [i]gnore? ";
        case PromptButtons::OkCancel: return "[o]k (pass it over), [c]ancel (stop)? ";
        case PromptButtons::Ok: return "";
    }
    return "";
}

std::string Lowered(const std::string& text) {
    std::string lowered;
    for (unsigned char c : text) {
        if (!std::isspace(c)) lowered += static_cast<char>(std::tolower(c));
    }
    return lowered;
}

}  // namespace

CTerminalPrompt::CTerminalPrompt(CTerminal& terminal, ErrorMode mode, int answerFd)
    : m_terminal(terminal), m_mode(mode), m_answerFd(answerFd) {}

const char* CTerminalPrompt::AnswerName(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Ok: return "OK";
        case PromptAnswer::Cancel: return "Cancel";
        case PromptAnswer::Abort: return "Abort";
        case PromptAnswer::Retry: return "Retry";
        case PromptAnswer::Ignore: return "Ignore";
    }
    return "?";
}

bool CTerminalPrompt::ParseAnswer(const std::string& typed, PromptButtons buttons,
                                  PromptAnswer& answer) {
    const std::string word = Lowered(typed);
    if (word.empty()) return false;
    struct Choice {
        const char* name;
        PromptAnswer answer;
    };
    static constexpr Choice kAbortRetryIgnore[] = {
        {"abort", PromptAnswer::Abort}, {"retry", PromptAnswer::Retry},
        {"ignore", PromptAnswer::Ignore}};
    static constexpr Choice kOkCancel[] = {{"ok", PromptAnswer::Ok},
                                           {"cancel", PromptAnswer::Cancel}};
    auto match = [&](const auto& choices) {
        for (const Choice& choice : choices) {
            const std::string name = choice.name;
            if (word == name || word == name.substr(0, 1)) {
                answer = choice.answer;
                return true;
            }
        }
        return false;
    };
    switch (buttons) {
        case PromptButtons::AbortRetryIgnore: return match(kAbortRetryIgnore);
        case PromptButtons::OkCancel: return match(kOkCancel);
        case PromptButtons::Ok: return false;
    }
    return false;
}

PromptAnswer CTerminalPrompt::Ask(const std::string& text, PromptButtons buttons) {
    const std::string message = std::string(kProgramName) + ": " + DisplayText(text);

    if (buttons == PromptButtons::Ok) {
        m_terminal.PrintLines(message + "\n  -> OK: the run ends");
        return PromptAnswer::Ok;
    }
    // A run that is being stopped gets no more questions: whatever comes now
    // (the file cut short, for one) is answered so that the run ends.
    if (StopSignal() != 0) {
        PromptAnswer answer = StopAnswer(buttons);
        m_terminal.PrintLines(message + "\n  -> " + AnswerName(answer) + " (stopping)");
        return answer;
    }
    switch (m_mode) {
        case ErrorMode::Skip: {
            PromptAnswer answer = SkipAnswer(buttons);
            m_terminal.PrintLines(message + "\n  -> " + AnswerName(answer) +
                                  " (--on-error=skip: passed over)");
            return answer;
        }
        case ErrorMode::Stop: {
            PromptAnswer answer = StopAnswer(buttons);
            m_terminal.PrintLines(message + "\n  -> " + AnswerName(answer) +
                                  " (--on-error=stop: the run ends)");
            return answer;
        }
        case ErrorMode::Ask: break;
    }
    return AskOnTerminal(message, buttons);
}

PromptAnswer CTerminalPrompt::AskOnTerminal(const std::string& message, PromptButtons buttons) {
    m_terminal.OpenQuestion(message + "\n" + Choices(buttons));
    for (;;) {
        std::string typed;
        switch (ReadAnswerLine(m_answerFd, typed)) {
            case ReadResult::Line: {
                PromptAnswer answer{};
                if (ParseAnswer(typed, buttons, answer)) {
                    m_terminal.CloseQuestion(std::string("  -> ") + AnswerName(answer));
                    return answer;
                }
                m_terminal.AskAgain(Choices(buttons));
                break;
            }
            case ReadResult::End: {
                PromptAnswer answer = StopAnswer(buttons);
                m_terminal.CloseQuestion(std::string("\n  -> ") + AnswerName(answer) +
                                         " (no more input)");
                return answer;
            }
            case ReadResult::Stopped: {
                PromptAnswer answer = StopAnswer(buttons);
                m_terminal.CloseQuestion(std::string("\n  -> ") + AnswerName(answer) +
                                         " (stopping)");
                return answer;
            }
        }
    }
}

}  // namespace tessik::cli
