#include "gui_prompt.h"

#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QThread>
#include <future>
#include <memory>

#include "translations.h"
#include "ui_logic/question_words.h"

namespace tessik {
namespace {

// One question in flight. The GUI thread's call holds the only reference;
// should the posted call be dropped unrun (its owner destroyed), the
// destructor still answers, so the asking thread is never left waiting.
class CPendingAnswer {
public:
    explicit CPendingAnswer(PromptButtons buttons) : m_buttons(buttons) {}
    ~CPendingAnswer() {
        if (!m_bAnswered) m_promise.set_value(StopAnswer(m_buttons));
    }
    CPendingAnswer(const CPendingAnswer&) = delete;
    CPendingAnswer& operator=(const CPendingAnswer&) = delete;

    std::future<PromptAnswer> Future() { return m_promise.get_future(); }
    void Answer(PromptAnswer answer) {
        m_bAnswered = true;
        m_promise.set_value(answer);
    }

private:
    PromptButtons m_buttons;
    std::promise<PromptAnswer> m_promise;
    bool m_bAnswered = false;
};

}  // namespace

PromptAnswer CGuiPrompt::Ask(const Question& question) {
    return AskOnGuiThread(question.m_strText, question.m_buttons, nullptr);
}

PromptAnswer CGuiPrompt::AskOfferingRest(const Question& question, bool& sameForRest) {
    sameForRest = false;
    return AskOnGuiThread(question.m_strText, question.m_buttons, &sameForRest);
}

PromptAnswer CGuiPrompt::AskOnGuiThread(const std::string& text, PromptButtons buttons, bool* sameForRest) {
    // The engine's own sentences that the window knows in its language.
    const QuestionLanguage language =
        WindowLanguageOf(QLocale::system()) == WindowLanguage::Japanese ? QuestionLanguage::Japanese
                                                                        : QuestionLanguage::English;
    const QString message = QFile::decodeName(QByteArray::fromStdString(QuestionInLanguage(text, language)));
    QWidget* owner = m_pOwner.data();
    if (!owner) return StopAnswer(buttons);
    const MessageBoxFn* show = m_pShow;
    const QuestionBoxFn* question = m_pQuestion;
    // The box and the tick are read on the GUI thread; the tick goes back
    // with the answer, before the promise is kept.
    auto ask = [show, question, owner, message, buttons, sameForRest] {
        if (sameForRest && question && *question) return (*question)(owner, message, buttons, *sameForRest);
        return (*show)(owner, message, buttons);
    };
    if (QThread::currentThread() == owner->thread()) return ask();

    auto pending = std::make_shared<CPendingAnswer>(buttons);
    std::future<PromptAnswer> answer = pending->Future();
    const bool posted = QMetaObject::invokeMethod(
        owner,
        [pending = std::move(pending), ask]() mutable {
            pending->Answer(ask());
            pending.reset();
        },
        Qt::QueuedConnection);
    if (!posted) return StopAnswer(buttons);
    if (m_fnPosted) m_fnPosted();
    return answer.get();
}

}  // namespace tessik
