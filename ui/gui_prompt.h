#pragma once
// The engine's prompts as message boxes on the GUI thread.
//
// Ask() is called on the copy thread. It posts the question to the GUI
// thread and waits for the answer; the GUI thread never waits for the copy
// thread while a question can be pending (its wait for the end of a run
// runs the event loop), so the pair cannot deadlock. A question that can no longer be
// shown, because its owner window is gone, is answered with the button that
// stops the run.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "message_box.h"
#include "platform/prompt.h"

namespace tessik {

class CGuiPrompt : public IPrompt {
public:
    // `owner` is the window the boxes are shown over; `show` and `question`
    // (the box with the choice "Do the same for the rest of this run"; may
    // be null, then `show` asks without it) are read on the GUI thread each
    // time a box is shown, so they may be replaced there.
    CGuiPrompt(QWidget* owner, const MessageBoxFn* show, const QuestionBoxFn* question = nullptr)
        : m_pOwner(owner), m_pShow(show), m_pQuestion(question) {}

    // Any thread. Block until the GUI thread has an answer.
    PromptAnswer Ask(const Question& question) override;
    PromptAnswer AskOfferingRest(const Question& question, bool& sameForRest) override;
    using IPrompt::Ask;
    using IPrompt::AskOfferingRest;

    // Told on the asking thread once a question has been posted to the GUI
    // thread, before the answer is waited for: a test that must act while
    // the question is posted and not yet shown waits for it. Set before any
    // thread asks; none when empty.
    std::function<void()> m_fnPosted;

private:
    PromptAnswer AskOnGuiThread(const std::string& text, PromptButtons buttons, bool* sameForRest);

    QPointer<QWidget> m_pOwner;
    const MessageBoxFn* m_pShow;
    const QuestionBoxFn* m_pQuestion;
};

}  // namespace tessik
