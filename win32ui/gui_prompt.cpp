/*
 * Carries questions from a working thread to the GUI thread and the answers back. AskQuestion puts
 * a shared Question into m_pending, posts kMsgPrompt and sleeps on m_answered; ShowPending takes
 * the front question, shows its box and writes the answer into the same object. m_lock guards the
 * queue and the answers but is never held while a box is open. Attach must come first, since
 * without an owner window each question gets the stopping answer at once.
 */
#include "gui_prompt.h"

#include "message_box.h"
#include "question_box.h"
#include "ui_logic/question_words.h"
#include "window_language.h"

namespace tessik::win {

void CGuiPrompt::Attach(HWND owner, std::wstring caption, const CLanguageResources& resources) {
    std::lock_guard lock(m_lock);
    m_pResources = &resources;
    m_hOwner = owner;
    // AskQuestion compares its caller with this thread to decide between showing the box directly
    // and queueing.
    m_nGuiThread = GetCurrentThreadId();
    m_strCaption = std::move(caption);
}

void CGuiPrompt::Detach() {
    std::lock_guard lock(m_lock);
    m_hOwner = nullptr;
    // The answers are written before the queue is cleared. Each waiting thread shares ownership of
    // its question, so it can still read the answer after the queue has dropped it.
    for (const auto& question : m_pending) question->m_answer = StopAnswer(question->m_buttons);
    m_pending.clear();
    m_answered.notify_all();
}

PromptAnswer CGuiPrompt::Show(HWND owner, const std::wstring& caption, const CLanguageResources& resources,
                              const Question& question, bool& sameForRest) {
    sameForRest = false;
    // The engine's own sentences that the window knows in its language.
    const std::string text = QuestionInLanguage(
        question.m_strText,
        resources.Language() == kLanguageJapanese ? QuestionLanguage::Japanese : QuestionLanguage::English);
    if (question.m_bOfferRest)
        return ShowQuestionOfferingRest(owner, caption, text, question.m_buttons, resources, sameForRest);
    return ShowMessageBox(owner, caption, text, question.m_buttons, resources.Language());
}

void CGuiPrompt::ShowPending() {
    for (;;) {
        std::shared_ptr<Question> question;
        HWND owner = nullptr;
        std::wstring caption;
        const CLanguageResources* resources = nullptr;
        {
            std::lock_guard lock(m_lock);
            // The owner, caption and resources are copied under the lock, and the box opens
            // without it. The box runs a message loop in which Detach may be called; a lock still
            // held would block it, along with any thread that wants to ask.
            if (m_pending.empty() || !m_hOwner) return;
            question = m_pending.front();
            owner = m_hOwner;
            caption = m_strCaption;
            resources = m_pResources;
        }
        // A count and not a flag, so that IsShowing() stays true until the outermost box has
        // closed when calls nest.
        ++m_nShowing;
        bool sameForRest = false;
        const PromptAnswer answer = Show(owner, caption, *resources, *question, sameForRest);
        --m_nShowing;
        std::lock_guard lock(m_lock);
        // Detach() may have answered it while the box was open.
        if (!question->m_answer) {
            question->m_answer = answer;
            question->m_bSameForRest = sameForRest;
        }
        // Detach may have emptied the queue meanwhile, and new questions may have followed after
        // another Attach. The comparison prevents popping an empty queue or removing somebody
        // else's question.
        if (!m_pending.empty() && m_pending.front() == question) m_pending.pop_front();
        m_answered.notify_all();
    }
}

PromptAnswer CGuiPrompt::Ask(const tessik::Question& question) {
    bool sameForRest = false;
    return AskQuestion(question.m_strText, question.m_buttons, false, sameForRest);
}

PromptAnswer CGuiPrompt::AskOfferingRest(const tessik::Question& question, bool& sameForRest) {
    return AskQuestion(question.m_strText, question.m_buttons, true, sameForRest);
}

PromptAnswer CGuiPrompt::AskQuestion(const std::string& text, PromptButtons buttons, bool offerRest,
                                     bool& sameForRest) {
    sameForRest = false;
    std::unique_lock lock(m_lock);
    if (!m_hOwner) return StopAnswer(buttons);
    auto question = std::make_shared<Question>(Question{text, buttons, offerRest, std::nullopt, false});
    // The GUI thread must not wait for itself: nobody would be left to handle the message. It
    // shows the box directly, after giving up the lock for the same reason as in ShowPending.
    if (GetCurrentThreadId() == m_nGuiThread) {
        const HWND owner = m_hOwner;
        const std::wstring caption = m_strCaption;
        const CLanguageResources* resources = m_pResources;
        lock.unlock();
        return Show(owner, caption, *resources, *question, sameForRest);
    }
    m_pending.push_back(question);
    if (!PostMessageW(m_hOwner, kMsgPrompt, 0, 0)) {
        // The lock has been held since the push, so the last element is still this question.
        m_pending.pop_back();
        return StopAnswer(buttons);
    }
    // Waiting releases the lock, which lets ShowPending in. notify_all wakes every waiting thread,
    // whichever question was answered, so each looks at its own answer before going on.
    m_answered.wait(lock, [&] { return question->m_answer.has_value(); });
    sameForRest = question->m_bSameForRest;
    return *question->m_answer;
}

}  // namespace tessik::win
