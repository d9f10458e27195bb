#pragma once
// A prompt that answers from a script and records every question, for tests.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/prompt.h"

namespace tessik::test {

class ScriptedPrompt : public IPrompt {
public:
    struct Question {
        std::string text;
        PromptButtons buttons;
        QuestionKind kind = QuestionKind::Other;
        std::string path;
    };

    // Answers to give, in order; when they run out, `fallback` is given.
    explicit ScriptedPrompt(std::vector<PromptAnswer> answers = {},
                            PromptAnswer fallback = PromptAnswer::Cancel)
        : m_answers(answers.begin(), answers.end()), m_fallback(fallback) {}

    using IPrompt::Ask;
    PromptAnswer Ask(const tessik::Question& question) override {
        std::lock_guard lock(m_lock);
        m_questions.push_back({question.m_strText, question.m_buttons, question.m_kind, question.m_strPath});
        if (m_answers.empty()) return m_fallback;
        PromptAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<Question> Questions() const {
        std::lock_guard lock(m_lock);
        return m_questions;
    }

private:
    mutable std::mutex m_lock;  // guards the two members below
    std::deque<PromptAnswer> m_answers;
    std::vector<Question> m_questions;
    PromptAnswer m_fallback;
};

}  // namespace tessik::test
