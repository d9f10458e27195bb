#pragma once
// A modal folder chooser: the shell's file dialog in folder mode
// (IFileOpenDialog with FOS_PICKFOLDERS), and the older tree of folders
// (SHBrowseForFolderW) where the system has no such dialog. Used once: fill
// in the fields, call Browse(), read m_strPath when it returned TRUE.
#include <windows.h>

#include <optional>
#include <string>

namespace tessik::win {

class CFolderPicker {
public:
    CFolderPicker() = default;
    virtual ~CFolderPicker() = default;
    CFolderPicker(const CFolderPicker&) = delete;
    CFolderPicker& operator=(const CFolderPicker&) = delete;

    // Called with the selected folder's path (empty when it has none): by
    // the tree at every change of the selection, where TRUE enables its OK
    // button, FALSE disables it and `status` is shown when m_bStatusText is
    // set; by the file dialog for the folder chosen, where FALSE keeps the
    // dialog open. This version accepts every folder.
    virtual BOOL ValidateSelection(const std::wstring& path, std::wstring& status);

    // Shows the dialog over `owner` (may be null) and waits for it. TRUE
    // when the user chose a folder whose file-system path is now in
    // m_strPath; FALSE on cancel, when the shell's allocator or the root
    // cannot be had, or when the chosen item has no file-system path.
    BOOL Browse(HWND owner);
    // The same with the tree alone.
    BOOL BrowseTree(HWND owner);

    // The shell calls it on the dialog's thread; `data` is the picker.
    static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM param, LPARAM data);

    std::wstring m_strCaption;  // the tree's title; empty keeps the shell's own
    std::wstring m_strPath;     // the chosen folder, after Browse returned TRUE
    std::wstring m_strRoot;     // root of the tree; empty is the desktop
    std::wstring m_strInitial;  // selected when the dialog opens; normalised by Browse
    std::wstring m_strPrompt;   // the file dialog's title, and the text above the tree; empty shows "Open"
    int m_nImage = 0;           // the chosen folder's icon in the system image list (the tree only)
    BOOL m_bStatusText = FALSE;

private:
    // The file dialog; nothing when the system has none (then the tree).
    std::optional<BOOL> BrowseFileDialog(HWND owner);
};

// The flags the tree hands the shell: file-system folders only, with the
// status line when asked for.
UINT PickerFlags(BOOL statusText);

}  // namespace tessik::win
