#pragma once
// What a folder field's text means before it goes to the engine: "~" and
// "~/..." stand for the home folder, a file:// address of this computer
// for its local path; a relative path would be taken from the program's
// working folder, which a window user never sees, and is refused, as are
// addresses of other computers and other schemes. Kept free of any toolkit
// so that both windows can share it; paths are the front end's own bytes.
#include <string>

namespace tessik {

enum class FolderFieldProblem {
    None,
    Relative,     // not from "/" on ("data", "./data", "~user/data")
    NotLocal,     // an address of another scheme (smb://, https://, ...)
    OtherHost,    // a file:// address that names another computer
    BadAddress,   // a file:// address that cannot be read (bad %-escape, no path)
};

struct FolderField {
    std::string m_strPath;  // the folder, when m_problem is None
    FolderFieldProblem m_problem = FolderFieldProblem::None;
};

// Resolves the text of a folder field; `home` is the user's home folder.
// An empty text stays empty (no folder given).
FolderField ResolveFolderField(const std::string& text, const std::string& home);

}  // namespace tessik
