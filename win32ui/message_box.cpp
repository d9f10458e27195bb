#include "message_box.h"

#include "win_text.h"

namespace tessik::win {

PromptAnswer ShowMessageBox(HWND owner, const std::wstring& caption, const std::string& text, PromptButtons buttons,
                            LANGID language, DefaultButton defaultButton) {
    UINT type = MB_OK;
    switch (buttons) {
        case PromptButtons::AbortRetryIgnore:
            type = MB_ABORTRETRYIGNORE;
            break;
        case PromptButtons::OkCancel:
            type = MB_OKCANCEL;
            break;
        case PromptButtons::Ok:
            break;
    }
    // Cancel is the second button of OK and Cancel.
    if (defaultButton == DefaultButton::Cancel && buttons == PromptButtons::OkCancel) type |= MB_DEFBUTTON2;
    // Windows numbers the buttons as the prompt does (IDOK 1 ... IDIGNORE 5).
    switch (MessageBoxExW(owner, Widen(text).c_str(), caption.c_str(), type, language)) {
        case IDOK:
            return PromptAnswer::Ok;
        case IDCANCEL:
            return PromptAnswer::Cancel;
        case IDABORT:
            return PromptAnswer::Abort;
        case IDRETRY:
            return PromptAnswer::Retry;
        case IDIGNORE:
            return PromptAnswer::Ignore;
        default:  // the box could not be shown
            return StopAnswer(buttons);
    }
}

}  // namespace tessik::win
