/*
 * Turns each engine question into one PromptAnswer and leaves a line on standard error saying
 * which was given. Ask settles what needs no user: an Ok-only notice, a run being stopped, and the
 * skip and stop modes. The rest goes to AskOnTerminal, which holds the question open on the shared
 * CTerminal and has ParseAnswer judge each typed line until one fits, input ends or a stop comes.
 * AskOfferingRest takes the same path but lets one answer cover later questions too.
 */
#include "terminal_prompt.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "answer_reader.h"
#include "platform/sys_status.h"
#include "stop_signal.h"
#include "program_name.h"

namespace tessik::cli {
namespace {

const char* Choices(PromptButtons buttons, bool offerRest) {
    switch (buttons) {
        case PromptButtons::AbortRetryIgnore:
            return offerRest ? "[a]bort, [r]etry, [i]gnore, or ia: ignore the rest like it too? "
                             : "[a]bort, [r]etry, [i]gnore? ";
        case PromptButtons::OkCancel:
            return offerRest ? "[o]k (pass it over), [c]ancel (stop), or oa: pass over the rest like it too? "
                             : "[o]k (pass it over), [c]ancel (stop)? ";
        case PromptButtons::Ok: return "";
    }
    return "";
}

// Whether `line` is a reason the engine puts after a line break: the
// system's text for an error code, or one of the engine's own sentences.
bool IsReasonLine(const std::string& line) {
    if (line.rfind("The run ", 0) == 0) return true;
    // Built once, by the first call that gets here. A line must equal one of these texts in full,
    // so the tail of a file name with a newline in it is not taken for a reason unless it reads
    // exactly like one.
    static const std::vector<std::string> kReasons = [] {
        std::vector<std::string> reasons;
        for (int code = 1; code < 256; ++code) reasons.push_back(SystemErrorText(code));
        return reasons;
    }();
    return std::find(kReasons.begin(), kReasons.end(), line) != kReasons.end();
}

// Drops white space anywhere, not just at the ends, so "Ignore all" becomes "ignoreall" and " o A"
// becomes "oa". The unsigned char matters: isspace and tolower are undefined for other negative
// values than EOF.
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

// Only the last line break can survive. For a file name "x\ny" followed by a newline and a known
// reason, the first break is shown as \x0A and the second stays; when the last part is no known
// reason, every break is escaped.
std::string CTerminalPrompt::QuestionText(const std::string& text) {
    const std::size_t lineBreak = text.rfind('\n');
    if (lineBreak != std::string::npos && IsReasonLine(text.substr(lineBreak + 1)))
        return DisplayText(text.substr(0, lineBreak)) + "\n" + DisplayText(text.substr(lineBreak + 1));
    return DisplayText(text);
}

bool CTerminalPrompt::ParseAnswer(const std::string& typed, PromptButtons buttons,
                                  PromptAnswer& answer) {
    bool sameForRest = false;
    // With "ia" this returns false although answer has already been set, so callers must look at
    // the result first.
    return ParseAnswer(typed, buttons, answer, sameForRest) && !sameForRest;
}

bool CTerminalPrompt::ParseAnswer(const std::string& typed, PromptButtons buttons,
                                  PromptAnswer& answer, bool& sameForRest) {
    sameForRest = false;
    const std::string word = Lowered(typed);
    // "a" or "all" after a whole answer word or its first letter, which
    // alone would be a word of its own ("a" is Abort).
    for (const char* rest : {"all", "a"}) {
        const std::string suffix = rest;
        // A word that is nothing but the suffix is left whole, so "a" can still mean Abort below,
        // and "all" matches no button.
        if (word.size() <= suffix.size() || word.compare(word.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        PromptAnswer head{};
        bool headRest = false;
        const std::string stem = word.substr(0, word.size() - suffix.size());
        // "ia" leaves the stem "i", which parses as Ignore and counts if that is SkipAnswer for
        // these buttons. "ra" fails because Retry passes nothing over, "aa" because of the stem
        // test, and "iaa" because its stem already asks for the rest. The recursion ends since
        // each stem is shorter.
        if (stem != "a" && ParseAnswer(stem, buttons, head, headRest) && !headRest && head == SkipAnswer(buttons)) {
            answer = head;
            sameForRest = true;
            return true;
        }
    }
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
            // One letter is enough because the initials differ within each set: a, r, i and o, c.
            // With a shared initial the earlier entry would win.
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

PromptAnswer CTerminalPrompt::AskOfferingRest(const Question& question, bool& sameForRest) {
    sameForRest = false;
    const std::string& text = question.m_strText;
    const PromptButtons buttons = question.m_buttons;
    // Where the user would not be asked, no rest is offered: Ask gives the answer and sameForRest
    // stays false.
    if (m_mode != ErrorMode::Ask || buttons == PromptButtons::Ok || StopSignal() != 0) return Ask(question);
    return AskOnTerminal(std::string(kProgramName) + ": " + QuestionText(text), buttons, &sameForRest);
}

void CTerminalPrompt::TellRepeated(const std::string& text, PromptAnswer answer) {
    m_terminal.PrintLines(std::string(kProgramName) + ": " + QuestionText(text) + "\n  -> " + AnswerName(answer) +
                          " (the same for the rest of this run)");
}

PromptAnswer CTerminalPrompt::Ask(const Question& question) {
    const std::string& text = question.m_strText;
    const PromptButtons buttons = question.m_buttons;
    const std::string message = std::string(kProgramName) + ": " + QuestionText(text);

    if (buttons == PromptButtons::Ok) {
        m_terminal.PrintLines(message + "\n  -> OK: the run ends");
        return PromptAnswer::Ok;
    }
    // A run that is being stopped gets no more questions: whatever comes now
    // (the file cut short, for one) is answered so that the run ends.
    if (StopSignal() != 0) {
        // Settled before the mode is looked at, so a stopping run gets StopAnswer even under
        // --on-error=skip, which would otherwise pass the item over.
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
    return AskOnTerminal(message, buttons, nullptr);
}

PromptAnswer CTerminalPrompt::AskOnTerminal(const std::string& message, PromptButtons buttons, bool* sameForRest) {
    // A null pointer means no rest is offered: the choices leave it out, and typing "ia" only
    // brings the choices up again.
    const bool offerRest = sameForRest != nullptr;
    m_terminal.OpenQuestion(message + "\n" + Choices(buttons, offerRest));
    for (;;) {
        std::string typed;
        switch (ReadAnswerLine(m_answerFd, typed)) {
            case ReadResult::Line: {
                PromptAnswer answer{};
                bool rest = false;
                if (offerRest ? ParseAnswer(typed, buttons, answer, rest) : ParseAnswer(typed, buttons, answer)) {
                    if (offerRest) *sameForRest = rest;
                    m_terminal.CloseQuestion(std::string("  -> ") + AnswerName(answer) +
                                             (rest ? " (the same for the rest of this run)" : ""));
                    return answer;
                }
                // The question stays open here, so the progress line keeps away while the next
                // line is read.
                m_terminal.AskAgain(Choices(buttons, offerRest));
                break;
            }
            case ReadResult::End: {
                PromptAnswer answer = StopAnswer(buttons);
                // No finished line was typed, so the cursor may still stand after the choices; the
                // leading newline moves off them. A typed answer brings its own line end through
                // the terminal's echo.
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
