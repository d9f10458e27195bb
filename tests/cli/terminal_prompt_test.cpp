// The engine's questions on the command line: typed answers for each button
// set, the policy answers of --on-error, and answers read from a pipe.
#include <unistd.h>

#include <cerrno>

#include <string>

#include <gtest/gtest.h>

#include "cli/terminal.h"
#include "cli/terminal_prompt.h"
#include "platform/sys_status.h"
#include "ui_logic/rest_of_run.h"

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

// "a" after an answer that passes the item over gives it for the rest of
// the run; "a" alone stays Abort, and after any other answer it is not
// understood (asked again).
TEST(TerminalPromptTest, AnswersForTheRestOfTheRun) {
    struct Case {
        const char* typed;
        PromptButtons buttons;
        bool understood;
        PromptAnswer answer;
        bool rest;
    };
    constexpr Case kCases[] = {
        {"ia", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Ignore, true},
        {"Ignore all", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Ignore, true},
        {" i a ", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Ignore, true},
        {"a", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Abort, false},
        {"i", PromptButtons::AbortRetryIgnore, true, PromptAnswer::Ignore, false},
        {"aa", PromptButtons::AbortRetryIgnore, false, {}, false},   // a stop is not repeated
        {"ra", PromptButtons::AbortRetryIgnore, false, {}, false},   // nor a retry
        {"oa", PromptButtons::OkCancel, true, PromptAnswer::Ok, true},
        {"ok all", PromptButtons::OkCancel, true, PromptAnswer::Ok, true},
        {"ca", PromptButtons::OkCancel, false, {}, false},
        {"all", PromptButtons::OkCancel, false, {}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        PromptAnswer answer = PromptAnswer::Retry;
        bool rest = true;
        EXPECT_EQ(CTerminalPrompt::ParseAnswer(c.typed, c.buttons, answer, rest), c.understood);
        if (c.understood) {
            EXPECT_EQ(answer, c.answer);
            EXPECT_EQ(rest, c.rest);
        }
        // Where the choice is not offered, an answer for the rest is not one.
        PromptAnswer plain = PromptAnswer::Retry;
        EXPECT_EQ(CTerminalPrompt::ParseAnswer(c.typed, c.buttons, plain), c.understood && !c.rest);
    }
}

// The question keeps the line break before its reason; a line break inside
// a name is still escaped.
TEST(TerminalPromptTest, QuestionTextKeepsTheLineBreakBeforeTheReason) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const std::string denied = SystemErrorText(EACCES);
    const Case kCases[] = {
        {"Can't Get Status /src/a\nPermission denied", "Can't Get Status /src/a\nPermission denied"},
        {"Can't Delete File /d/x\nThe run has deleted 5 entries, its limit; nothing more is deleted.",
         "Can't Delete File /d/x\nThe run has deleted 5 entries, its limit; nothing more is deleted."},
        {"Can't Read Open File /src/line\nbreak", "Can't Read Open File /src/line\\x0Abreak"},
        {"Can't Get Status /src/line\nbreak\nPermission denied", "Can't Get Status /src/line\\x0Abreak\nPermission denied"},
        {"/dst/\x1b[2Jf No space left on device", "/dst/\\x1B[2Jf No space left on device"},
    };
    ASSERT_EQ(denied, "Permission denied");  // the C locale's text
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CTerminalPrompt::QuestionText(c.text), c.shown);
    }
}

// Thirty unreadable files in ask mode: "ia" at the first question passes
// the other 29 over without asking, each still named; another kind of
// question is asked.
TEST(TerminalPromptTest, ManyFailuresAnsweredForTheRestAskOnce) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string typed = "ia\nc\n";
    ASSERT_EQ(::write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(fds[1]);

    CTerminal terminal(false);
    CTerminalPrompt terminalPrompt(terminal, ErrorMode::Ask, fds[0]);
    CRestOfRunPrompt prompt(terminalPrompt);
    int told = 0;
    prompt.m_fnTellRepeated = [&](const std::string&, PromptAnswer) { ++told; };
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prompt.Ask("Can't Read Open File /src/f" + std::to_string(i), PromptButtons::AbortRetryIgnore),
                  PromptAnswer::Ignore);
    }
    EXPECT_EQ(told, 29);
    EXPECT_EQ(prompt.Ask("/dst/g No space left on device", PromptButtons::OkCancel), PromptAnswer::Cancel);
    ::close(fds[0]);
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
