#pragma once
// A modal folder chooser over the shell's folder dialog
// (SHBrowseForFolderW). Used once: fill in the fields, call Browse(), read
// m_strPath when it returned TRUE.
#include <windows.h>

#include <string>

namespace tessik::win {

class CFolderPicker {
public:
    CFolderPicker() = default;
    virtual ~CFolderPicker() = default;
    CFolderPicker(const CFolderPicker&) = delete;
    CFolderPicker& operator=(const CFolderPicker&) = delete;

    // Called at every change of the selection with the selected folder's
    // path (empty when it has none). TRUE enables the dialog's OK button,
    // FALSE disables it; `status` is shown when m_bStatusText is set. This
    // version accepts every folder.
    virtual BOOL ValidateSelection(const std::wstring& path, std::wstring& status);

    // Shows the dialog over `owner` (may be null) and waits for it. TRUE
    // when the user chose a folder whose file-system path is now in
    // m_strPath; FALSE on cancel, when the shell's allocator or the root
    // cannot be had, or when the chosen item has no file-system path.
    BOOL Browse(HWND owner);

    // The shell calls it on the dialog's thread; `data` is the picker.
    static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM param, LPARAM data);

    std::wstring m_strCaption;  // the dialog's title; empty keeps the shell's own
    std::wstring m_strPath;     // the chosen folder, after Browse returned TRUE
    std::wstring m_strRoot;     // root of the tree; empty is the desktop
    std::wstring m_strInitial;  // selected when the dialog opens; normalised by Browse
    std::wstring m_strPrompt;   // above the tree; empty shows "Open"
    int m_nImage = 0;           // the chosen folder's icon in the system image list
    BOOL m_bStatusText = FALSE;
};

// The flags Browse hands the shell: file-system folders only, with the
// status line when asked for.
UINT PickerFlags(BOOL statusText);

}  // namespace tessik::win
