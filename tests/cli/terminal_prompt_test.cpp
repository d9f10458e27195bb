// The engine's questions on the command line: typed answers for each button
// set, the policy answers of --on-error, and answers read from a pipe.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "cli/terminal.h"
#include "cli/terminal_prompt.h"

namespace tessik::cli {
namespace {

TEST(TerminalPromptTest, TypedAnswers) {
    struct Case {
        const char* typed;
        PromptButtons buttons;
        bool understood;
        PromptAnswer answer;
    };
    constexpr Case kCases[] = {
        {"a", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Abort},
        {"Retry", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Retry},
        {" I \t", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Ignore},  // blanks and case do not count
        {"IGNORE", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Ignore},
        {"ig", PromptButtons::AbortRetryIgnore, false, {}},  // a word or its first letter, nothing between
        {"o", PromptButtons::AbortRetryIgnore, false, {}},   // not a button of this set
        {"", PromptButtons::AbortRetryIgnore, false, {}},
        {"o", PromptButtons::OkCancel, true, PromptAnswer::Ok},
        {"cancel", PromptButtons::OkCancel, true, PromptAnswer::Cancel},
        {"a", PromptButtons::OkCancel, false, {}},
        {"ok", PromptButtons::Ok, false, {}},  // OK alone is never asked
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\" for set " + std::to_string(static_cast<int>(c.buttons)));
        PromptAnswer answer = PromptAnswer::Ok;
        EXPECT_EQ(CTerminalPrompt::ParseAnswer(c.typed, c.buttons, answer), c.understood);
        if (c.understood) {
            EXPECT_EQ(answer, c.answer);
        }
    }
}

TEST(TerminalPromptTest, PolicyAnswersForEachButtonSet) {
    struct Case {
        ErrorMode mode;
        PromptButtons buttons;
        PromptAnswer answer;
    };
    constexpr Case kCases[] = {
        {ErrorMode::Skip, PromptButtons::AbortRetryIgnore, PromptAnswer::Ignore},
        {ErrorMode::Skip, PromptButtons::OkCancel, PromptAnswer::Ok},
        {ErrorMode::Skip, PromptButtons::Ok, PromptAnswer::Ok},
        {ErrorMode::Stop, PromptButtons::AbortRetryIgnore, PromptAnswer::Abort},
        {ErrorMode::Stop, PromptButtons::OkCancel, PromptAnswer::Cancel},
        {ErrorMode::Stop, PromptButtons::Ok, PromptAnswer::Ok},
        {ErrorMode::Ask, PromptButtons::Ok, PromptAnswer::Ok},  // OK alone is told, not asked
    };
    CTerminal terminal(false);
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.buttons));
        CTerminalPrompt prompt(terminal, c.mode, -1);
        EXPECT_EQ(prompt.Ask("Can't Read Open File /src/f", c.buttons), c.answer);
    }
}

// Answers given ahead of time through a pipe: one line per question, a line
// that names no button asked again, and the end of input stops the run.
TEST(TerminalPromptTest, AnswersReadFromAPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string typed = "x\nr\n  c  \n";
    ASSERT_EQ(::write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(fds[1]);

    CTerminal terminal(false);
    CTerminalPrompt prompt(terminal, ErrorMode::Ask, fds[0]);
    EXPECT_EQ(prompt.Ask("Can't Get Status /src/f", PromptButtons::AbortRetryIgnore), PromptAnswer::Retry);
    EXPECT_EQ(prompt.Ask("/dst/f No space left on device", PromptButtons::OkCancel), PromptAnswer::Cancel);
    EXPECT_EQ(prompt.Ask("Can't Get Status /src/g", PromptButtons::AbortRetryIgnore), PromptAnswer::Abort);
    ::close(fds[0]);
}

}  // namespace
}  // namespace tessik::cli
