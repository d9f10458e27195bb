/*
 * Builds a dialog template in memory, runs it modally and connects its controls to the editing
 * logic. ShowFilterEditor writes the template with CTemplateWriter and creates a CFilterEditor,
 * whose address travels through the dialog's creation parameter into EditorProc. From there each
 * message goes to OnMessage, which calls the logic for loading, saving and adding the ready list.
 * The logic in turn reaches the controls through the IFilterEditorView functions, which depend on
 * the window handle stored at WM_INITDIALOG.
 */
#include "filter_editor.h"

#include <algorithm>
#include <vector>

#include "message_box.h"
#include "string_ids.h"
#include "win_text.h"

namespace tessik::win {
namespace {

// A dialog template built in memory (DLGTEMPLATE and its items), so the
// editor needs no resource of its own.
class CTemplateWriter {
public:
    // The order of the writes is the layout of DLGTEMPLATE: style, extended style, item count,
    // position, size, then menu, class and title. `items` must equal the number of Item calls that
    // follow, since the system reads that many. The point size and face name belong here only
    // because the style holds DS_SETFONT; without that flag they would be taken for the first
    // item.
    CTemplateWriter(DWORD style, short cx, short cy, const std::wstring& title, WORD items) {
        Dword(style);
        Dword(0);
        Word(items);
        Word(0);
        Word(0);
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0);  // no menu
        Word(0);  // the standard class
        Text(title);
        Word(9);  // DS_SETFONT: the window's own font replaces it once made
        Text(L"MS Shell Dlg");
    }
    // Each item has to start on a DWORD boundary, and texts of any length come before it, hence
    // the padding first. With a title of 5 characters the header takes 62 bytes, so two zero bytes
    // bring the first item to offset 64.
    void Item(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id, const std::wstring& text) {
        while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(id);
        // 0xFFFF announces that the next word is a class atom and not the start of a class name.
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);  // no creation data
    }
    // The pointer leads into m_bytes itself: a later Item call may move the storage, and the
    // writer must live until the dialog has been created from it.
    const DLGTEMPLATE* Template() {
        while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
        return reinterpret_cast<const DLGTEMPLATE*>(m_bytes.data());
    }

private:
    // Low byte first, the order in which Windows reads a WORD; Dword likewise puts the low word
    // first.
    void Word(WORD value) {
        m_bytes.push_back(static_cast<BYTE>(value & 0xFF));
        m_bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    void Dword(DWORD value) {
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    // Ends with a zero word, so an empty text still takes one word and the fields after it keep
    // their place.
    void Text(const std::wstring& text) {
        for (const wchar_t c : text) Word(static_cast<WORD>(c));
        Word(0);
    }
    std::vector<BYTE> m_bytes;
};

// The atoms Windows predefines for its button, edit and static classes.
constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;

// The editor's view: its controls, and the logic it forwards to.
class CFilterEditor : public IFilterEditorView {
public:
    // m_logic receives *this while the editor is still being built. It is declared last and
    // therefore constructed last, when the resources reference and the strings that the view
    // functions use are already set; keep it at the end of the members.
    CFilterEditor(HWND owner, const CLanguageResources& resources, const std::wstring& caption, IFilterStore& store,
                  const std::string& source, const std::string& dest)
        : m_hOwner(owner),
          m_resources(resources),
          m_strCaption(caption),
          m_strSource(source),
          m_strDest(dest),
          m_logic(*this, store, source, dest, resources.Format(kIdsFiltersListName)) {}

    INT_PTR OnMessage(HWND window, UINT message, WPARAM wParam) {
        switch (message) {
            case WM_INITDIALOG: {
                // Set before m_logic.Load(), because EditorText, SetEditorText and ShowRefusal all
                // find their controls through this handle.
                m_hWnd = window;
                // The main window's font, so the editor speaks as it does.
                if (const auto font = SendMessageW(m_hOwner, WM_GETFONT, 0, 0))
                    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
                SetDlgItemTextW(window, kIdFilterPair, Widen(m_strSource + "  →  " + m_strDest).c_str());
                m_logic.Load();
                return TRUE;
            }
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case IDOK:
                        // A refused save leaves the dialog open with the text as typed. IDOK is
                        // the one result that ShowFilterEditor reports as true.
                        if (m_logic.OnSave()) EndDialog(window, IDOK);
                        return TRUE;
                    case IDCANCEL:
                        EndDialog(window, IDCANCEL);
                        return TRUE;
                    case kIdFilterReady:
                        // Other notifications from the button are taken as handled without adding
                        // anything.
                        if (HIWORD(wParam) == BN_CLICKED) m_logic.OnAddReady();
                        return TRUE;
                    default:
                        return FALSE;
                }
            default:
                return FALSE;
        }
    }

    // IFilterEditorView: the edit control's lines end in CR LF.
    std::string EditorText() override {
        HWND edit = GetDlgItem(m_hWnd, kIdFilterLines);
        // One character more than the length, for the terminating zero that GetWindowTextW writes.
        // The call returns the count without that zero, and the resize cuts the string to it: a
        // text of 5 characters gets a buffer of 6 and ends at 5. A failed call returns 0 and gives
        // an empty text.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(edit, text.data(), static_cast<int>(text.size())))));
        return Narrow(text);
    }
    void SetEditorText(const std::string& text) override {
        SetDlgItemTextW(m_hWnd, kIdFilterLines, WidenForEditBox(text).c_str());
    }
    void ShowRefusal(const std::string& text) override {
        ShowMessageBox(m_hWnd, m_strCaption, text, PromptButtons::Ok, m_resources.Language());
        // Once the message box is closed, the caret goes back to the list so that the user can
        // correct it at once.
        SetFocus(GetDlgItem(m_hWnd, kIdFilterLines));
    }

private:
    HWND m_hOwner;
    HWND m_hWnd = nullptr;
    const CLanguageResources& m_resources;
    std::wstring m_strCaption;
    std::string m_strSource;
    std::string m_strDest;
    CFilterEditorLogic m_logic;
};

// The pointer is stored before it is read, so that WM_INITDIALOG itself already reaches the
// editor. Some messages, WM_SETFONT among them, arrive earlier, when DWLP_USER is still zero; they
// get FALSE, the default handling.
INT_PTR CALLBACK EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* editor = reinterpret_cast<CFilterEditor*>(GetWindowLongPtrW(window, DWLP_USER));
    return editor ? editor->OnMessage(window, message, wParam) : FALSE;
}

}  // namespace

bool ShowFilterEditor(HWND owner, const CLanguageResources& resources, const std::wstring& caption,
                      IFilterStore& store, const std::string& source, const std::string& dest) {
    // The 7 at the end is the count of Item calls below and has to change with them. Sizes are in
    // dialog units: a margin of 7, a width of 246 and another 7 make up the 260.
    CTemplateWriter dialog(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 260, 211,
                           resources.String(kIdsFiltersTitle), 7);
    dialog.Item(kStatic, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 7, 7, 246, 10, kIdFilterPair, L"");
    dialog.Item(kStatic, SS_LEFT | SS_NOPREFIX, 7, 20, 246, 34, kIdFilterHelp, resources.String(kIdsFiltersHelp));
    dialog.Item(kEdit,
                ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                    WS_TABSTOP,
                7, 58, 246, 92, kIdFilterLines, L"");
    dialog.Item(kButton, BS_PUSHBUTTON | WS_TABSTOP, 7, 154, 120, 14, kIdFilterReady,
                resources.String(kIdsFiltersReady));
    dialog.Item(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 149, 190, 50, 14, IDOK, resources.String(kIdsFiltersOk));
    dialog.Item(kButton, BS_PUSHBUTTON | WS_TABSTOP, 203, 190, 50, 14, IDCANCEL,
                resources.String(kIdsFiltersCancel));
    // The seventh item: what the ready button adds, below it.
    std::wstring ready;
    // The first pattern gets no separator because `ready` is still empty; two patterns a and b
    // become "a  b".
    for (const std::string& line : ReadyFilters()) ready += (ready.empty() ? L"" : L"  ") + Widen(line);
    dialog.Item(kStatic, SS_LEFT | SS_NOPREFIX, 7, 171, 246, 18, 104, ready);
    CFilterEditor editor(owner, resources, caption, store, source, dest);
    // `editor` and `dialog` are locals that the dialog uses by address, which works because the
    // call returns only after it has closed. Cancel and a dialog that could not be created both
    // differ from IDOK and give false.
    return DialogBoxIndirectParamW(resources.Instance(), dialog.Template(), owner, EditorProc,
                                   reinterpret_cast<LPARAM>(&editor)) == IDOK;
}

}  // namespace tessik::win
