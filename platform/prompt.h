#pragma once
// The one way the engine asks the user something: a text and a button set
// in, the button pressed out. The window answers with a message box, the
// command line on the terminal or by a policy, the tests with a script.
#include <string>

namespace tessik {

enum class PromptButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2 };

// Values as Windows numbers its buttons.
enum class PromptAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5 };

// The answer that ends the run for a button set: Abort, Cancel, or the one
// OK. It is what a question counts as when it can no longer be shown or
// answered (its window gone, the input ended, a stop asked for).
constexpr PromptAnswer StopAnswer(PromptButtons buttons) noexcept {
    switch (buttons) {
        case PromptButtons::AbortRetryIgnore: return PromptAnswer::Abort;
        case PromptButtons::OkCancel: return PromptAnswer::Cancel;
        case PromptButtons::Ok: break;
    }
    return PromptAnswer::Ok;
}

// The answer that passes the item over and goes on: Ignore, or OK (which,
// alone, still ends the run).
constexpr PromptAnswer SkipAnswer(PromptButtons buttons) noexcept {
    return buttons == PromptButtons::AbortRetryIgnore ? PromptAnswer::Ignore : PromptAnswer::Ok;
}

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Called on the copy thread; blocks until the user has answered.
    virtual PromptAnswer Ask(const std::string& text, PromptButtons buttons) = 0;
    // The same question with the choice "Do the same for the rest of this
    // run" beside the buttons; `sameForRest` tells whether the user took it.
    // A prompt that cannot offer the choice asks as Ask() does.
    virtual PromptAnswer AskOfferingRest(const std::string& text, PromptButtons buttons, bool& sameForRest) {
        sameForRest = false;
        return Ask(text, buttons);
    }
};

}  // namespace tessik
