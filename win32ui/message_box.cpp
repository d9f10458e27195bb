/*
 * Shows a modal question through MessageBoxExW and turns the button id it returns into the
 * prompt's answer. The caption arrives as UTF-16, while the text is widened from UTF-8 on the way.
 */
#include "message_box.h"

#include "win_text.h"

namespace tessik::win {

PromptAnswer AnswerOfButton(int id, PromptButtons buttons) {
    switch (id) {
        case IDOK:
        case IDCANCEL:
        case IDABORT:
        case IDRETRY:
        case IDIGNORE:
            return static_cast<PromptAnswer>(id);
        default:
            return StopAnswer(buttons);
    }
}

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
    // MessageBoxExW returns 0 when it fails, which matches no button id, so the button set goes
    // along to pick the stopping answer.
    return AnswerOfButton(MessageBoxExW(owner, Widen(text).c_str(), caption.c_str(), type, language), buttons);
}

}  // namespace tessik::win
