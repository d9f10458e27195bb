/*
 * Gives a folder's SystemPath form as UTF-8 with A to Z in lower case; other letters keep their
 * case.
 */
#include "platform/resolved_path.h"

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace tessik {

SysResult<std::string> ResolvedFolderPath(const std::string& path) {
    std::string resolved = win32::Utf8FromWide(win32::SystemPath(path));
    for (char& c : resolved) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return resolved;
}

}  // namespace tessik
