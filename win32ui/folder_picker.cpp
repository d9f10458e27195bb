#include "folder_picker.h"

#include <shlobj.h>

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

    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return FALSE;

    BROWSEINFOW info{};
    PIDLIST_ABSOLUTE root = nullptr;
    if (!m_strRoot.empty()) {
        IShellFolder* desktop = nullptr;
        if (SUCCEEDED(SHGetDesktopFolder(&desktop)) && desktop) {
            std::wstring name = m_strRoot;
            const HRESULT parsed = desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr,
                                                             reinterpret_cast<PIDLIST_RELATIVE*>(&root), nullptr);
            desktop->Release();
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
    info.pszDisplayName = displayName.data();
    info.lpszTitle = title.c_str();
    info.ulFlags = PickerFlags(m_bStatusText);
    info.lpfn = &CFolderPicker::BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(this);

    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    BOOL result = FALSE;
    if (chosen) {
        m_nImage = info.iImage;
        m_strPath = PathOfItem(chosen);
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
            SendMessageW(window, BFFM_ENABLEOK, 0, ok ? TRUE : FALSE);
            break;
        }
        default:
            break;
    }
    return 0;
}

}  // namespace tessik::win
