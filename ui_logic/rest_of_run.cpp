#include "rest_of_run.h"

namespace tessik {
namespace {

// Where a path begins: "/..." on POSIX, "C:\...", "\\?\..." or "\\server"
// on Windows.
bool StartsAPath(const std::string& word) {
    if (word.empty()) return false;
    if (word[0] == '/' || word[0] == '\\') return true;
    return word.size() >= 2 && word[1] == ':';
}

}  // namespace

std::string QuestionKind(const std::string& text, PromptButtons buttons) {
    std::string kind = std::to_string(static_cast<int>(buttons)) + ":";
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(" \n", start);
        const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (StartsAPath(word)) break;
        kind += word + " ";
        if (end == std::string::npos || text[end] == '\n') break;
        start = end + 1;
    }
    return kind;
}

PromptAnswer CRestOfRunPrompt::Ask(const std::string& text, PromptButtons buttons) {
    if (buttons == PromptButtons::Ok) return m_inner.Ask(text, buttons);
    if (const std::optional<PromptAnswer> answer = Remembered(text, buttons)) {
        if (m_fnTellRepeated) m_fnTellRepeated(text, *answer);
        return *answer;
    }
    bool sameForRest = false;
    const PromptAnswer answer = m_inner.AskOfferingRest(text, buttons, sameForRest);
    if (sameForRest && RepeatableAnswer(answer, buttons)) {
        std::lock_guard lock(m_lock);
        m_answers[QuestionKind(text, buttons)] = answer;
    }
    return answer;
}

void CRestOfRunPrompt::Clear() {
    std::lock_guard lock(m_lock);
    m_answers.clear();
}

std::optional<PromptAnswer> CRestOfRunPrompt::Remembered(const std::string& text, PromptButtons buttons) const {
    std::lock_guard lock(m_lock);
    const auto it = m_answers.find(QuestionKind(text, buttons));
    if (it == m_answers.end()) return std::nullopt;
    return it->second;
}

}  // namespace tessik
