#include "language_resources.h"

#include <cstring>

namespace tessik::win {

std::vector<BYTE> CLanguageResources::Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceExW(m_hInstance, type, name, m_nLanguage);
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
    std::size_t at = 0;
    for (UINT index = 0; at + sizeof(WORD) <= block.size(); ++index) {
        WORD length = 0;
        std::memcpy(&length, block.data() + at, sizeof length);
        at += sizeof length;
        const std::size_t bytes = std::size_t{length} * sizeof(wchar_t);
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

std::vector<BYTE> CLanguageResources::DialogTemplate(UINT id) const {
    return Resource(RT_DIALOG, MAKEINTRESOURCEW(id));
}

}  // namespace tessik::win
