// GetLastError() is the one error code of this layer on Windows; every
// failure turns into a CFileException here, the code read before anything
// can change it.
#include "platform/file_exception.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tessik {

int LastSystemError() noexcept { return static_cast<int>(::GetLastError()); }

void SetLastSystemError(int code) noexcept { ::SetLastError(static_cast<DWORD>(code)); }

void ThrowOsError(int code) { throw CFileException(code); }

void ThrowLastError() {
    const int code = static_cast<int>(::GetLastError());  // first thing: the throw below may allocate
    throw CFileException(code);
}

std::string SystemErrorText(int code) {
    if (code == -1) return {};
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return {};
    std::wstring message(text, length);
    ::LocalFree(text);
    // The system ends its texts with a line break.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return win32::Utf8FromWide(message);
}

}  // namespace tessik
