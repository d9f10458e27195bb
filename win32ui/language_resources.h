#pragma once
// The program's dialog templates and strings in one language. The system's
// own choice (DialogBoxParamW, LoadStringW) follows the thread's and the
// system's languages in an order of its own; the window asks for its
// language by name and falls back to whatever language the resource has.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace tessik::win {

class CLanguageResources {
public:
    CLanguageResources(HINSTANCE instance, LANGID language) : m_hInstance(instance), m_nLanguage(language) {}

    HINSTANCE Instance() const { return m_hInstance; }
    LANGID Language() const { return m_nLanguage; }

    // String `id` of the string table; empty when there is none.
    std::wstring String(UINT id) const;
    // String `id` in UTF-8 with "%1", "%2" ... replaced by `args` in turn.
    std::string Format(UINT id, std::initializer_list<std::string> args = {}) const;
    // A copy of dialog template `id` (a DLGTEMPLATEEX); empty when there
    // is none.
    std::vector<BYTE> DialogTemplate(UINT id) const;

private:
    // The resource in the window's language, else in any language.
    std::vector<BYTE> Resource(LPCWSTR type, LPCWSTR name) const;

    HINSTANCE m_hInstance;
    LANGID m_nLanguage;
};

}  // namespace tessik::win
