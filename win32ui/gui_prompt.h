#pragma once
// The engine's prompts as message boxes shown by the GUI thread.
//
// Ask() is called on the copy thread: it queues the question, posts a
// message to the window and waits for the answer. The GUI thread shows the
// box when the message arrives, also while the window waits for a stopping
// run (that wait runs the message loop), so the pair cannot deadlock. Once
// the window has gone, every question still waiting and every later one is
// answered with the button that stops the run.
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "language_resources.h"
#include "platform/prompt.h"

namespace tessik::win {

class CGuiPrompt : public IPrompt {
public:
    // The message the window passes to ShowPending().
    static constexpr UINT kMsgPrompt = WM_APP + 1;

    // GUI thread, once the window exists; the boxes speak the language of
    // `resources`, which must outlive the prompt's attachment.
    void Attach(HWND owner, std::wstring caption, const CLanguageResources& resources);
    // GUI thread, when the window goes.
    void Detach();
    // GUI thread, on kMsgPrompt: shows the questions waiting, one at a time.
    void ShowPending();

    // GUI thread: whether a question's box is open (its modal loop lies
    // under whatever the thread now handles).
    bool IsShowing() const { return m_nShowing > 0; }

    // Any thread. Blocks until the GUI thread has an answer.
    PromptAnswer Ask(const tessik::Question& question) override;
    // The same, with "Do the same for the rest of this run" offered.
    PromptAnswer AskOfferingRest(const tessik::Question& question, bool& sameForRest) override;
    using IPrompt::Ask;
    using IPrompt::AskOfferingRest;

private:
    struct Question {
        std::string m_strText;
        PromptButtons m_buttons;
        bool m_bOfferRest = false;
        std::optional<PromptAnswer> m_answer;
        bool m_bSameForRest = false;
    };

    PromptAnswer AskQuestion(const std::string& text, PromptButtons buttons, bool offerRest, bool& sameForRest);
    // Shows one question's box; GUI thread.
    static PromptAnswer Show(HWND owner, const std::wstring& caption, const CLanguageResources& resources,
                             const Question& question, bool& sameForRest);

    int m_nShowing = 0;  // GUI thread only
    std::mutex m_lock;   // guards everything below
    std::condition_variable m_answered;
    std::deque<std::shared_ptr<Question>> m_pending;
    HWND m_hOwner = nullptr;
    DWORD m_nGuiThread = 0;
    std::wstring m_strCaption;
    const CLanguageResources* m_pResources = nullptr;
};

}  // namespace tessik::win
