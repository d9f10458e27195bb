#pragma once
// The one way the engine asks the user something: a text and a button set
// in, the button pressed out. The window answers with a message box, the
// command line on the terminal or by a policy, the tests with a script.
#include <string>

namespace tessik {

enum class PromptButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2 };

// Values as Windows numbers its buttons.
enum class PromptAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5 };

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Called on the copy thread; blocks until the user has answered.
    virtual PromptAnswer Ask(const std::string& text, PromptButtons buttons) = 0;
};

}  // namespace tessik
