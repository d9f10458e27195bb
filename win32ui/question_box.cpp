#include "question_box.h"

#include <commctrl.h>

#include <vector>

#include "message_box.h"
#include "string_ids.h"
#include "win_text.h"

namespace tessik::win {

PromptAnswer ShowQuestionOfferingRest(HWND owner, const std::wstring& caption, const std::string& text,
                                      PromptButtons buttons, const CLanguageResources& resources, bool& sameForRest) {
    sameForRest = false;
    const std::wstring content = Widen(text);
    const std::wstring choice = resources.String(kIdsSameForRest);
    // The task dialog has no Abort and Ignore of its own: they are buttons
    // of the program's, numbered as the message box numbers them.
    const std::wstring abort = resources.String(kIdsButtonAbort);
    const std::wstring retry = resources.String(kIdsButtonRetry);
    const std::wstring ignore = resources.String(kIdsButtonIgnore);
    std::vector<TASKDIALOG_BUTTON> own;
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.pszWindowTitle = caption.c_str();
    config.pszContent = content.c_str();
    config.pszVerificationText = choice.c_str();
    switch (buttons) {
        case PromptButtons::AbortRetryIgnore:
            own = {{IDABORT, abort.c_str()}, {IDRETRY, retry.c_str()}, {IDIGNORE, ignore.c_str()}};
            config.pButtons = own.data();
            config.cButtons = static_cast<UINT>(own.size());
            config.nDefaultButton = IDABORT;
            break;
        case PromptButtons::OkCancel:
            config.dwCommonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
            config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
            break;
        case PromptButtons::Ok:
            config.dwCommonButtons = TDCBF_OK_BUTTON;
            break;
    }
    int pressed = 0;
    BOOL ticked = FALSE;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, &ticked)))
        return ShowMessageBox(owner, caption, text, buttons, resources.Language());
    const PromptAnswer answer = AnswerOfButton(pressed, buttons);
    // A box closed without a button chose nothing for the rest of the run.
    sameForRest = ticked != FALSE && answer == static_cast<PromptAnswer>(pressed);
    return answer;
}

}  // namespace tessik::win
