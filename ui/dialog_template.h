#pragma once
// A dialog template kept as data: the caption, font, size and controls of a
// dialog in dialog units, in template order (which is also the tab order).
#include <QString>
#include <cstdint>
#include <vector>

namespace tessik {

struct CControlTemplate {
    int m_nId = -1;            // -1 for a control that the code never addresses
    QString m_strClass;        // "button", "combobox", "msctls_progress32", "static", "edit"
    QString m_strText;
    int m_nIcon = 0;           // icon resource shown by an icon static, 0 for none
    int m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;  // dialog units
    std::uint32_t m_nStyle = 0;
    std::uint32_t m_nExStyle = 0;
};

struct CDialogTemplate {
    int m_nId = 0;
    QString m_strCaption;
    QString m_strFontFace;
    int m_nFontPoints = 0;
    int m_nFontWeight = 400;
    bool m_bFontItalic = false;
    int m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;  // dialog units
    std::uint32_t m_nStyle = 0;
    std::uint32_t m_nExStyle = 0;
    std::vector<CControlTemplate> m_controls;

    const CControlTemplate* Find(int id) const;
};

// Window and control style bits that the builder reads.
inline constexpr std::uint32_t kWsDisabled = 0x08000000;
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsTabStop = 0x00010000;
inline constexpr std::uint32_t kWsGroup = 0x00020000;
inline constexpr std::uint32_t kWsExClientEdge = 0x00000200;
inline constexpr std::uint32_t kBsTypeMask = 0x0000000F;
inline constexpr std::uint32_t kBsDefPushButton = 0x1;
inline constexpr std::uint32_t kBsAutoCheckBox = 0x3;
inline constexpr std::uint32_t kBsGroupBox = 0x7;
inline constexpr std::uint32_t kSsTypeMask = 0x0000001F;
inline constexpr std::uint32_t kSsIcon = 0x3;
inline constexpr std::uint32_t kSsCenterImage = 0x200;
inline constexpr std::uint32_t kEsRight = 0x2;
inline constexpr std::uint32_t kEsReadOnly = 0x800;

// Parses a template from its JSON text. False, with `error` set, when the
// text is not a template.
bool ParseDialogTemplate(const QByteArray& json, CDialogTemplate& tmpl, QString& error);
// Loads dialog template `id` from the program's resources. Raises
// std::runtime_error when the resource is missing or malformed: the program
// is built with its templates, so that is a build fault.
CDialogTemplate LoadDialogTemplate(int id);

}  // namespace tessik
