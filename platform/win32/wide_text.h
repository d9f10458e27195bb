#pragma once
// UTF-8 above the seam, UTF-16 below it. Windows names are sequences of
// 16-bit units that need not be valid UTF-16 (an unpaired surrogate is a
// legal name), so the 8-bit form is WTF-8: UTF-8 in which such a surrogate
// is encoded like any other code point. Every name the system lists thus
// comes back to the same name, which a plain UTF-8 conversion (replacing the
// surrogate by U+FFFD) would not do. No <windows.h> here.
#include <string>
#include <string_view>

namespace tessik::win32 {

// Bytes that are not UTF-8 (nor WTF-8) become U+FFFD each.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace tessik::win32
