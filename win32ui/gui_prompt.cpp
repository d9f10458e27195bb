#include "gui_prompt.h"

#include "message_box.h"

namespace tessik::win {

void CGuiPrompt::Attach(HWND owner, std::wstring caption, LANGID language) {
    std::lock_guard lock(m_lock);
    m_nLanguage = language;
    m_hOwner = owner;
    m_nGuiThread = GetCurrentThreadId();
    m_strCaption = std::move(caption);
}

void CGuiPrompt::Detach() {
    std::lock_guard lock(m_lock);
    m_hOwner = nullptr;
    for (const auto& question : m_pending) question->m_answer = StopAnswer(question->m_buttons);
    m_pending.clear();
    m_answered.notify_all();
}

void CGuiPrompt::ShowPending() {
    for (;;) {
        std::shared_ptr<Question> question;
        HWND owner = nullptr;
        std::wstring caption;
        LANGID language = 0;
        {
            std::lock_guard lock(m_lock);
            if (m_pending.empty() || !m_hOwner) return;
            question = m_pending.front();
            owner = m_hOwner;
            caption = m_strCaption;
            language = m_nLanguage;
        }
        ++m_nShowing;
        const PromptAnswer answer = ShowMessageBox(owner, caption, question->m_strText, question->m_buttons, language);
        --m_nShowing;
        std::lock_guard lock(m_lock);
        // Detach() may have answered it while the box was open.
        if (!question->m_answer) question->m_answer = answer;
        if (!m_pending.empty() && m_pending.front() == question) m_pending.pop_front();
        m_answered.notify_all();
    }
}

PromptAnswer CGuiPrompt::Ask(const std::string& text, PromptButtons buttons) {
    std::unique_lock lock(m_lock);
    if (!m_hOwner) return StopAnswer(buttons);
    if (GetCurrentThreadId() == m_nGuiThread) {
        const HWND owner = m_hOwner;
        const std::wstring caption = m_strCaption;
        const LANGID language = m_nLanguage;
        lock.unlock();
        return ShowMessageBox(owner, caption, text, buttons, language);
    }
    auto question = std::make_shared<Question>(Question{text, buttons, std::nullopt});
    m_pending.push_back(question);
    if (!PostMessageW(m_hOwner, kMsgPrompt, 0, 0)) {
        m_pending.pop_back();
        return StopAnswer(buttons);
    }
    m_answered.wait(lock, [&] { return question->m_answer.has_value(); });
    return *question->m_answer;
}

}  // namespace tessik::win
