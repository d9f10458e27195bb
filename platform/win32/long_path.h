#pragma once
// The paths the engine passes (UTF-8, '/' or '\', absolute or relative)
// become the one form every wide call of this layer takes: absolute, in the
// "\\?\" form, so that 260 characters is no limit and no name is read as a
// device (aux, nul) or loses a trailing dot or space. No <windows.h> here.
#include <string>
#include <string_view>

namespace tessik::win32 {

// "C:/a/./b/../c" -> "\\?\C:\a\c", "\\server\share\x" -> "\\?\UNC\server\share\x".
// A relative path is taken from the current folder; "." and ".." are
// resolved by the text, as Windows itself resolves them. A path already in
// the "\\?\" or "\\.\" form is left as it is.
std::wstring SystemPath(std::string_view path);

// The same, from a wide path and with `current` as the current folder (an
// absolute wide path); what SystemPath does once the text is converted.
std::wstring NormalisePath(std::wstring_view path, std::wstring_view current);

}  // namespace tessik::win32
