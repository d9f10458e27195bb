/*
 * Answers repeated questions of a run from memory. Each question is reduced to a string key; Ask
 * looks the key up, and only on a miss goes to the inner prompt, storing the answer if the user
 * wants it repeated and it is repeatable. The lock covers just the lookup and the store, so it is
 * not held while the inner prompt or the callback runs.
 */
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

std::string RestOfRunKey(const Question& question) {
    if (question.m_kind == QuestionKind::Other) return RestOfRunKey(question.m_strText, question.m_buttons);
    // The "#" keeps these keys apart from the text-based ones, which have ":" after the button
    // number.
    return std::to_string(static_cast<int>(question.m_buttons)) + "#" +
           std::to_string(static_cast<int>(question.m_kind));
}

std::string RestOfRunKey(const std::string& text, PromptButtons buttons) {
    std::string kind = std::to_string(static_cast<int>(buttons)) + ":";
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(" \n", start);
        const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Stopping at the path gives questions about different files one key: with button value 1,
        // "Can't Read /a/b" and "Can't Read /c" both become "1:Can't Read ". A text that begins
        // with its path leaves just "1:".
        if (StartsAPath(word)) break;
        kind += word + " ";
        // The first line alone counts; its last word is already in the key.
        if (end == std::string::npos || text[end] == '\n') break;
        start = end + 1;
    }
    return kind;
}

PromptAnswer CRestOfRunPrompt::Ask(const Question& question) {
    const PromptButtons buttons = question.m_buttons;
    if (buttons == PromptButtons::Ok) return m_inner.Ask(question);
    if (const std::optional<PromptAnswer> answer = Remembered(question)) {
        if (m_fnTellRepeated) m_fnTellRepeated(question.m_strText, *answer);
        return *answer;
    }
    bool sameForRest = false;
    const PromptAnswer answer = m_inner.AskOfferingRest(question, sameForRest);
    if (sameForRest && RepeatableAnswer(answer, buttons)) {
        std::lock_guard lock(m_lock);
        m_answers[RestOfRunKey(question)] = answer;
    }
    return answer;
}

void CRestOfRunPrompt::Clear() {
    std::lock_guard lock(m_lock);
    m_answers.clear();
}

std::optional<PromptAnswer> CRestOfRunPrompt::Remembered(const Question& question) const {
    std::lock_guard lock(m_lock);
    const auto it = m_answers.find(RestOfRunKey(question));
    if (it == m_answers.end()) return std::nullopt;
    return it->second;
}

}  // namespace tessik
