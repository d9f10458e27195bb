// The Unicode forms of a name, on Windows through NormalizeString.
#include "platform/name_form.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tessik {
namespace {

std::string Normalized(const std::string& name, NORM_FORM form) {
    bool ascii = true;
    for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return name;
    const std::wstring wide = win32::WideFromUtf8(name);
    // A name the system lists can hold an unpaired surrogate, which has no
    // normal form; such a name, or one that was no UTF-8, stays as it is.
    if (win32::Utf8FromWide(wide) != name) return name;
    const DWORD saved = ::GetLastError();
    std::wstring result;
    int length = ::NormalizeString(form, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0);
    // The first answer is an estimate; a buffer too small is told with the length it needs.
    for (int attempt = 0; length > 0 && attempt < 4; ++attempt) {
        result.assign(static_cast<std::size_t>(length), L'\0');
        length = ::NormalizeString(form, wide.c_str(), static_cast<int>(wide.size()), result.data(), length);
        if (length > 0) {
            result.resize(static_cast<std::size_t>(length));
            ::SetLastError(saved);
            return win32::Utf8FromWide(result);
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        length = -length;
    }
    ::SetLastError(saved);
    return name;
}

}  // namespace

std::string DecomposedForm(const std::string& name) { return Normalized(name, NormalizationD); }

std::string ComposedForm(const std::string& name) { return Normalized(name, NormalizationC); }

}  // namespace tessik
