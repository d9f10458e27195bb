/*
 * Reads strings and dialog templates from the module's resources in the window's language.
 * Resource finds the raw bytes and copies them out; String looks up one string in such a block,
 * Format fills placeholders in that string, and DialogTemplate returns the bytes as they are.
 * Whatever cannot be found comes back empty, and callers test for that.
 */
#include "language_resources.h"

#include <cstring>

#include "win_text.h"

namespace tessik::win {

std::vector<BYTE> CLanguageResources::Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceExW(m_hInstance, type, name, m_nLanguage);
    // The fallback applies to each resource separately, so one that lacks the chosen language is
    // still found in another. The two calls take type and name in opposite order.
    if (!found) found = FindResourceW(m_hInstance, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(m_hInstance, found);
    const DWORD size = SizeofResource(m_hInstance, found);
    const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    if (!data || size == 0) return {};
    return std::vector<BYTE>(data, data + size);
}

std::wstring CLanguageResources::String(UINT id) const {
    // Strings come in blocks of 16, block n + 1 holding ids 16n to 16n + 15,
    // each string a length followed by that many characters.
    const std::vector<BYTE> block = Resource(RT_STRING, MAKEINTRESOURCEW(id / 16 + 1));
    // String 101 lies in block 101 / 16 + 1 = 7 at index 101 % 16 = 5, so five strings are stepped
    // over by their lengths. An unused id has length 0 and reads as empty.
    std::size_t at = 0;
    for (UINT index = 0; at + sizeof(WORD) <= block.size(); ++index) {
        WORD length = 0;
        std::memcpy(&length, block.data() + at, sizeof length);
        at += sizeof length;
        const std::size_t bytes = std::size_t{length} * sizeof(wchar_t);
        // A length that points past the end of the block ends the search before anything is
        // copied.
        if (at + bytes > block.size()) return {};
        if (index == id % 16) {
            std::wstring text(length, L'\0');
            std::memcpy(text.data(), block.data() + at, bytes);
            return text;
        }
        at += bytes;
    }
    return {};
}

std::string CLanguageResources::Format(UINT id, std::initializer_list<std::string> args) const {
    const std::string format = Narrow(String(id));
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        // "%2" gives index 1, the second argument. With two arguments "%3" fails the range test
        // below and stays in the text as written. Inserted arguments are not searched again,
        // because the loop runs over `format` alone.
        const auto index = static_cast<std::size_t>(next - '1');
        if (format[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
            text += *(args.begin() + index);
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

std::vector<BYTE> CLanguageResources::DialogTemplate(UINT id) const {
    return Resource(RT_DIALOG, MAKEINTRESOURCEW(id));
}

}  // namespace tessik::win
