#pragma once
// "Do the same for the rest of this run": an answer the user gives once for
// every later question of the same kind in the run, so that 30 unreadable
// files or a full disk ask once rather than once a file. Both windows and
// tessik-mirror's ask mode wrap their prompt in CRestOfRunPrompt.
//
// - The kind of a question is its button set with its QuestionKind; one of
//   no kind is told by the fixed words before the path ("Can't Read Open
//   File", "Can't Delete File"), and a failure to write a file, whose text
//   begins with the path, is one kind whatever the reason.
// - Only an answer that passes the item over and goes on is repeated
//   (Ignore, or OK of OK and Cancel). A stop answer ends the run anyway; a
//   Retry repeated without asking could retry for ever; a question with OK
//   alone ends the run and is never offered the choice.
// - What is remembered lasts one run: Clear() at the start of each.
//
// Threads: Ask() on the engine's threads, Clear() on the front end's
// thread between runs; the memory has its own lock.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/prompt.h"

namespace tessik {

// The kind of `question`, as the memory keys it.
std::string RestOfRunKey(const Question& question);
// The kind of a question of no QuestionKind, told by its words `text`.
std::string RestOfRunKey(const std::string& text, PromptButtons buttons);

// Whether `answer` may be given again to a later question of the kind
// without asking.
constexpr bool RepeatableAnswer(PromptAnswer answer, PromptButtons buttons) noexcept {
    return buttons != PromptButtons::Ok && answer == SkipAnswer(buttons);
}

class CRestOfRunPrompt : public IPrompt {
public:
    // `inner` shows the questions; it must outlive this prompt.
    explicit CRestOfRunPrompt(IPrompt& inner) : m_inner(inner) {}

    // A question of a kind answered "for the rest" gets that answer without
    // being shown; any other is asked with the choice offered.
    PromptAnswer Ask(const Question& question) override;
    using IPrompt::Ask;
    // Forgets every answer given for the rest (a new run begins).
    void Clear();
    // The answer remembered for the kind of `question`, if any.
    std::optional<PromptAnswer> Remembered(const Question& question) const;

    // Told each question answered from memory, on the asking thread (the
    // terminal names it; the windows list it in the report instead).
    std::function<void(const std::string& text, PromptAnswer answer)> m_fnTellRepeated;

private:
    IPrompt& m_inner;
    mutable std::mutex m_lock;
    std::map<std::string, PromptAnswer> m_answers;  // guarded by m_lock
};

}  // namespace tessik
