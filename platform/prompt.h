#pragma once
// The one way the engine asks the user something: a question (what it is
// about, its path and reason, its buttons and its English words) in, the
// button pressed out. The window answers with a message box, the command
// line on the terminal or by a policy, the tests with a script.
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

// What a question is about, whatever its words: a front end tells
// questions apart by it (an answer given for the rest of a run holds for
// its kind), and may word a question in its own language by it.
enum class QuestionKind {
    Other,              // none of those below: told apart by its words
    CantReadFile,       // a source file that cannot be opened or read
    CantWriteFile,      // a destination file that cannot be written, whatever the reason
    DestinationFull,    // the destination can take nothing more (full, read-only): the run ends
    CantDeleteFile,     // a destination entry that cannot or may not be deleted
    CantMoveToBackup,   // an entry that cannot be moved into the backup folder
    CantCopyDirectory,  // a folder that cannot be made, read or followed
    CantGetStatus,      // an entry whose status cannot be read
    CantSetFolderTime,  // a folder's time that cannot be set
    CantWriteToDisk,    // the flush at the end of the run failed
    CantVerifyFile,     // a copy that cannot be read back or differs from its source
    SourceChangedSize,  // a source file that changed size while it was copied
    CopyCutShort,       // a file whose copy a stop cut short, before it was complete or read back
    PossibleDamage,     // an up-to-date copy whose content differs from its source's (OK copies it again)
};

struct Question {
    QuestionKind m_kind = QuestionKind::Other;
    std::string m_strPath;    // the entry it is about; empty when it names none
    std::string m_strReason;  // why, in the system's or the run's words; may be empty
    PromptButtons m_buttons = PromptButtons::Ok;
    // The whole question in English, as the terminal and the windows show it.
    std::string m_strText;
};

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Called on the copy thread; blocks until the user has answered.
    virtual PromptAnswer Ask(const Question& question) = 0;
    // The same question with the choice "Do the same for the rest of this
    // run" beside the buttons; `sameForRest` tells whether the user took it.
    // A prompt that cannot offer the choice asks as Ask() does.
    virtual PromptAnswer AskOfferingRest(const Question& question, bool& sameForRest) {
        sameForRest = false;
        return Ask(question);
    }

    // A question known by its words alone (QuestionKind::Other).
    PromptAnswer Ask(const std::string& text, PromptButtons buttons) {
        return Ask(Question{QuestionKind::Other, {}, {}, buttons, text});
    }
    PromptAnswer AskOfferingRest(const std::string& text, PromptButtons buttons, bool& sameForRest) {
        return AskOfferingRest(Question{QuestionKind::Other, {}, {}, buttons, text}, sameForRest);
    }
};

}  // namespace tessik
