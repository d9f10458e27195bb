#include "template_edit.h"

#include <cstring>

namespace tessik::win {
namespace {

// Offsets in DLGTEMPLATEEX: dlgVer, signature, helpID, exStyle, style,
// cDlgItems, x, y, cx, cy; the menu follows.
constexpr std::size_t kSignatureAt = 2;
constexpr std::size_t kStyleAt = 12;
constexpr std::size_t kMenuAt = 26;

bool IsExtended(const std::vector<BYTE>& tmpl) {
    if (tmpl.size() < kMenuAt) return false;
    WORD version = 0;
    WORD signature = 0;
    std::memcpy(&version, tmpl.data(), sizeof version);
    std::memcpy(&signature, tmpl.data() + kSignatureAt, sizeof signature);
    return version == 1 && signature == 0xFFFF;
}

DWORD StyleOf(const std::vector<BYTE>& tmpl) {
    DWORD style = 0;
    std::memcpy(&style, tmpl.data() + kStyleAt, sizeof style);
    return style;
}

void SetStyle(std::vector<BYTE>& tmpl, DWORD style) { std::memcpy(tmpl.data() + kStyleAt, &style, sizeof style); }

// The offset after a name or ordinal (0: none; 0xFFFF and a number; else a
// string ending in a zero), nothing when it runs past the end.
std::optional<std::size_t> SkipNameOrOrdinal(const std::vector<BYTE>& tmpl, std::size_t at) {
    if (at + sizeof(WORD) > tmpl.size()) return std::nullopt;
    WORD first = 0;
    std::memcpy(&first, tmpl.data() + at, sizeof first);
    if (first == 0) return at + sizeof(WORD);
    if (first == 0xFFFF) return at + 2 * sizeof(WORD) <= tmpl.size() ? std::optional(at + 2 * sizeof(WORD)) : std::nullopt;
    for (; at + sizeof(WORD) <= tmpl.size(); at += sizeof(WORD)) {
        WORD c = 0;
        std::memcpy(&c, tmpl.data() + at, sizeof c);
        if (c == 0) return at + sizeof(WORD);
    }
    return std::nullopt;
}

// Where the font's point size lies: after the menu, the class and the title.
std::optional<std::size_t> FontAt(const std::vector<BYTE>& tmpl) {
    if (!IsExtended(tmpl) || (StyleOf(tmpl) & DS_SETFONT) == 0) return std::nullopt;
    std::optional<std::size_t> at = kMenuAt;
    for (int field = 0; field < 3 && at; ++field) at = SkipNameOrOrdinal(tmpl, *at);
    if (!at || *at + sizeof(WORD) > tmpl.size()) return std::nullopt;
    return at;
}

}  // namespace

bool AddTemplateStyle(std::vector<BYTE>& tmpl, DWORD bits) {
    if (!IsExtended(tmpl)) return false;
    SetStyle(tmpl, StyleOf(tmpl) | bits);
    return true;
}

bool RemoveTemplateStyle(std::vector<BYTE>& tmpl, DWORD bits) {
    if (!IsExtended(tmpl)) return false;
    SetStyle(tmpl, StyleOf(tmpl) & ~bits);
    return true;
}

std::optional<WORD> TemplateFontPoints(const std::vector<BYTE>& tmpl) {
    const std::optional<std::size_t> at = FontAt(tmpl);
    if (!at) return std::nullopt;
    WORD points = 0;
    std::memcpy(&points, tmpl.data() + *at, sizeof points);
    return points;
}

bool SetTemplateFontPoints(std::vector<BYTE>& tmpl, WORD points) {
    const std::optional<std::size_t> at = FontAt(tmpl);
    if (!at) return false;
    std::memcpy(tmpl.data() + *at, &points, sizeof points);
    return true;
}

}  // namespace tessik::win
