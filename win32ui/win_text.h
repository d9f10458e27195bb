#pragma once
// UTF-8 above, UTF-16 below: the window's texts cross here on their way
// between the engine (UTF-8 std::string) and the Win32 calls (wide).
#include <string>
#include <string_view>

namespace tessik::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// `utf8` widened for a multi-line edit box, which breaks lines at CR LF only.
std::wstring WidenForEditBox(std::string_view utf8);

}  // namespace tessik::win
