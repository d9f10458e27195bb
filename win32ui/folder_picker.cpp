/*
 * Lets the user choose a folder, first with the shell's file dialog and, when that cannot be
 * created, with the older tree. Browse normalises the initial folder and picks between the two;
 * both leave the chosen path in m_strPath and ask ValidateSelection about folders, the file dialog
 * after a choice and the tree through BrowseCallback as the selection moves. The tree finds its
 * way back to the picker through the pointer passed in BROWSEINFOW. COM must be initialised on the
 * calling thread before Browse can create the file dialog.
 */
#include "folder_picker.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "ui_logic/picker_paths.h"
#include "win_text.h"

namespace tessik::win {
namespace {

// The file-system path of an item, empty when it has none. Paths longer
// than MAX_PATH come through the larger buffer where the system has the
// call that takes one.
std::wstring PathOfItem(PCIDLIST_ABSOLUTE item) {
    std::vector<wchar_t> buffer(32768, L'\0');
    if (SHGetPathFromIDListEx(item, buffer.data(), static_cast<DWORD>(buffer.size()), GPFIDL_DEFAULT))
        return buffer.data();
    // This call takes no size and expects room for MAX_PATH characters, so the buffer is reset to
    // that length.
    buffer.assign(MAX_PATH, L'\0');
    if (SHGetPathFromIDListW(item, buffer.data())) return buffer.data();
    return {};
}

}  // namespace

UINT PickerFlags(BOOL statusText) {
    return BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | (statusText ? BIF_STATUSTEXT : 0u);
}

BOOL CFolderPicker::ValidateSelection(const std::wstring&, std::wstring&) { return TRUE; }

BOOL CFolderPicker::Browse(HWND owner) {
    if (!m_strInitial.empty()) m_strInitial = Widen(NormaliseInitialFolder(Narrow(m_strInitial)));
    // The test is whether there is an answer, not what it is: a cancelled file dialog returns
    // FALSE as a value and ends here. Only std::nullopt, meaning that no dialog was created, goes
    // on to the tree.
    if (const std::optional<BOOL> chosen = BrowseFileDialog(owner)) return *chosen;
    return BrowseTree(owner);
}

std::optional<BOOL> CFolderPicker::BrowseFileDialog(HWND owner) {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))) || !dialog)
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The dialog's default options are read first and kept. FOS_NOCHANGEDIR stops the choice from
    // moving the process's current directory.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(m_strPrompt.empty() ? L"Open" : m_strPrompt.c_str());
    // The dialog opens in the folder the field names, where it exists.
    const std::wstring start = m_strInitial.empty() ? m_strRoot : m_strInitial;
    IShellItem* folder = nullptr;
    // A path that cannot be parsed is no error: the dialog then opens wherever it would by itself.
    // m_strRoot is merely a starting place here, while in the tree it is the top that the user
    // cannot leave.
    if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
        dialog->SetFolder(folder);
        folder->Release();
    }
    BOOL result = FALSE;
    // Goes round again only when ValidateSelection refuses the folder, which shows the same dialog
    // once more. Cancel, an item without a path and an accepted folder all leave the loop, so the
    // Release below is reached in each case.
    for (;;) {
        if (FAILED(dialog->Show(owner))) break;  // cancelled, or the dialog could not be shown
        IShellItem* chosen = nullptr;
        PWSTR path = nullptr;
        std::wstring text;
        if (SUCCEEDED(dialog->GetResult(&chosen)) && chosen) {
            if (SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
                text = path;
                // The shell allocated the string and the caller has to free it, after the copy
                // into `text`.
                CoTaskMemFree(path);
            }
            chosen->Release();
        }
        std::wstring status;
        if (text.empty()) break;
        if (ValidateSelection(text, status)) {
            m_strPath = text;
            result = TRUE;
            break;
        }
    }
    dialog->Release();
    return result;
}

BOOL CFolderPicker::BrowseTree(HWND owner) {
    IMalloc* allocator = nullptr;
    // Item lists handed out by the shell are freed through this allocator, so it is held until
    // `chosen` and `root` are gone.
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return FALSE;

    BROWSEINFOW info{};
    PIDLIST_ABSOLUTE root = nullptr;
    if (!m_strRoot.empty()) {
        IShellFolder* desktop = nullptr;
        if (SUCCEEDED(SHGetDesktopFolder(&desktop)) && desktop) {
            // A copy, because ParseDisplayName takes a pointer to writable characters.
            std::wstring name = m_strRoot;
            const HRESULT parsed = desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr,
                                                             reinterpret_cast<PIDLIST_RELATIVE*>(&root), nullptr);
            desktop->Release();
            // A root that cannot be parsed ends the call; opening the tree at the desktop instead
            // would offer folders outside the root asked for.
            if (FAILED(parsed)) {
                allocator->Release();
                return FALSE;
            }
            info.pidlRoot = root;
        }
    }
    std::vector<wchar_t> displayName(MAX_PATH, L'\0');
    const std::wstring title = m_strPrompt.empty() ? std::wstring(L"Open") : m_strPrompt;
    info.hwndOwner = owner;
    // The shell writes the item's display name here and expects room for MAX_PATH characters. The
    // result is taken from the item list, not from this name.
    info.pszDisplayName = displayName.data();
    info.lpszTitle = title.c_str();
    info.ulFlags = PickerFlags(m_bStatusText);
    info.lpfn = &CFolderPicker::BrowseCallback;
    // Comes back as `data` in each call of BrowseCallback.
    info.lParam = reinterpret_cast<LPARAM>(this);

    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    BOOL result = FALSE;
    if (chosen) {
        m_nImage = info.iImage;
        m_strPath = PathOfItem(chosen);
        // An item without a file-system path counts as no choice, and m_strPath is then left
        // empty.
        result = m_strPath.empty() ? FALSE : TRUE;
        allocator->Free(chosen);
    }
    if (root) allocator->Free(root);
    allocator->Release();
    return result;
}

int CALLBACK CFolderPicker::BrowseCallback(HWND window, UINT message, LPARAM param, LPARAM data) {
    auto* picker = reinterpret_cast<CFolderPicker*>(data);
    switch (message) {
        case BFFM_INITIALIZED:
            // TRUE as the first argument says that the second is a path string and not an item
            // list.
            if (!picker->m_strInitial.empty())
                SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(picker->m_strInitial.c_str()));
            if (!picker->m_strCaption.empty()) SetWindowTextW(window, picker->m_strCaption.c_str());
            break;
        case BFFM_SELCHANGED: {
            const std::wstring path = PathOfItem(reinterpret_cast<PCIDLIST_ABSOLUTE>(param));
            std::wstring status;
            const BOOL ok = picker->ValidateSelection(path, status);
            if (picker->m_bStatusText)
                SendMessageW(window, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));
            // Sent after every change, so that OK always follows the verdict on the folder now
            // selected. The state goes in the last argument.
            SendMessageW(window, BFFM_ENABLEOK, 0, ok ? TRUE : FALSE);
            break;
        }
        default:
            break;
    }
    return 0;
}

}  // namespace tessik::win
