// The English window as a fresh Windows shows it: this program runs in a
// Wine prefix made for it alone, with no font replacement, so a label whose
// font lacks its characters would be a row of empty boxes. Every text is
// English, drawn with glyphs the control's font has, and fits its control:
// the labels, the About box, the end-of-run line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog/dialog_driver.h"
#include "ui_logic/control_ids.h"
#include "win32ui/mirror_dlg.h"
#include "win32ui/window_language.h"

namespace tessik::test {
namespace {

std::wstring TestApplication() {
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return L"TessikFresh-" + std::wstring(name, name + std::strlen(name));
}

// A control's text as drawn: a single "&" marks the mnemonic and is not shown.
std::wstring DrawnText(HWND control) {
    const std::wstring text = CDialogDriver::WindowText(control);
    std::wstring drawn;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        drawn += text[i];
    }
    return drawn;
}

struct Drawn {
    std::wstring m_strFace;  // the face the system chose for the control's font
    int m_nMissing = 0;      // characters the font has no glyph for
    int m_nWidth = 0;        // the text's width in pixels
};

Drawn Draw(HWND control) {
    Drawn drawn;
    const std::wstring text = DrawnText(control);
    auto* font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    drawn.m_strFace = face;
    if (!text.empty()) {
        std::vector<WORD> glyphs(text.size());
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
        for (std::size_t i = 0; i < glyphs.size(); ++i) drawn.m_nMissing += glyphs[i] == 0xFFFF && text[i] != L'\n' ? 1 : 0;
        // The widest of its lines.
        std::size_t begin = 0;
        while (begin <= text.size()) {
            std::size_t end = text.find(L'\n', begin);
            if (end == std::wstring::npos) end = text.size();
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str() + begin, static_cast<int>(end - begin), &size);
            drawn.m_nWidth = std::max(drawn.m_nWidth, static_cast<int>(size.cx));
            begin = end + 1;
        }
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return drawn;
}

// The width a control has for its text: a check box's box and gap taken off.
int TextRoom(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    int room = client.right - client.left;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (CDialogDriver::ClassName(control) == L"Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        room -= GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2;
    return room;
}

// Every static text, button and group box of `box` with a text: English,
// drawn whole in a font that has its characters.
void ExpectReadable(HWND box) {
    int texts = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring cls = CDialogDriver::ClassName(child);
        if (cls != L"Static" && cls != L"Button") continue;
        if (cls == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
        const std::wstring text = DrawnText(child);
        if (text.empty()) continue;
        ++texts;
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        const Drawn drawn = Draw(child);
        EXPECT_FALSE(drawn.m_strFace.empty());
        EXPECT_EQ(drawn.m_nMissing, 0) << "drawn as empty boxes in " << std::string(drawn.m_strFace.begin(), drawn.m_strFace.end());
        EXPECT_LE(drawn.m_nWidth, TextRoom(child)) << "cut off";
        for (wchar_t c : text) EXPECT_LT(c, 0x3000) << "not English";
    }
    EXPECT_GT(texts, 0);
}

class EnglishWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            GTEST_SKIP() << "no X display for the dialog (the Windows tests run under Xvfb)";
        m_dialog = std::make_unique<CDialogDriver>(TestApplication(), win::kLanguageEnglish);
        ASSERT_TRUE(m_dialog->Started()) << "the dialog did not show";
    }
    std::unique_ptr<CDialogDriver> m_dialog;
};

TEST_F(EnglishWindowTest, MainWindowIsEnglishAndEveryLabelIsDrawn) {
    struct Row {
        int id;
        const wchar_t* text;
    };
    const Row rows[] = {
        {kIdCopy, L"COPY"},
        {kIdExit, L"EXIT"},
        {kIdBrowseSource, L"Browse..."},
        {kIdBrowseDest, L"Browse..."},
        {kIdDeleteExtra, L"Delete files not in the source"},
        {kIdCopySecurity, L"Copy security information"},
    };
    for (const Row& row : rows) EXPECT_EQ(DrawnText(m_dialog->Item(row.id)), row.text) << row.id;
    ExpectReadable(m_dialog->Dialog());
    // The minimize box, and the About entry in English.
    EXPECT_NE(GetWindowLongW(m_dialog->Dialog(), GWL_STYLE) & WS_MINIMIZEBOX, 0);
    HMENU menu = GetSystemMenu(m_dialog->Dialog(), FALSE);
    ASSERT_NE(menu, nullptr);
    wchar_t entry[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), entry, 128, MF_BYPOSITION);
    EXPECT_STREQ(entry, L"&About Tessik...");
    // A frame's mnemonic reaches the field inside it: the next tab stop
    // after the frame lies within it.
    for (HWND frame = GetWindow(m_dialog->Dialog(), GW_CHILD); frame; frame = GetWindow(frame, GW_HWNDNEXT)) {
        if ((GetWindowLongW(frame, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX ||
            CDialogDriver::WindowText(frame).find(L'&') == std::wstring::npos)
            continue;
        HWND next = GetWindow(frame, GW_HWNDNEXT);
        while (next && (GetWindowLongW(next, GWL_STYLE) & WS_TABSTOP) == 0) next = GetWindow(next, GW_HWNDNEXT);
        ASSERT_NE(next, nullptr);
        RECT area{};
        RECT field{};
        GetWindowRect(frame, &area);
        GetWindowRect(next, &field);
        const std::wstring name = DrawnText(frame);
        EXPECT_TRUE(field.left >= area.left && field.top >= area.top && field.right <= area.right &&
                    field.bottom <= area.bottom)
            << std::string(name.begin(), name.end());
    }
}

TEST_F(EnglishWindowTest, AboutBoxIsEnglishWithItsCopyrightAndLicence) {
    m_dialog->Post(WM_SYSCOMMAND, kIdmAboutBox, 0);
    HWND about = m_dialog->WaitForBox();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(CDialogDriver::WindowText(about), L"About Tessik");
    const std::wstring text = CDialogDriver::BoxText(about);
    for (const wchar_t* line : {L"Tessik Application 1.0.0.1", L"Copyright © 2026 Vorne", L"GPL-3.0-or-later, no warranty"})
        EXPECT_NE(text.find(line), std::wstring::npos) << std::string(text.begin(), text.end());
    ExpectReadable(about);
    CDialogDriver::Press(about, IDOK);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));
}

TEST_F(EnglishWindowTest, ARunEndsWithItsLineInEnglish) {
    namespace fs = std::filesystem;
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    const fs::path root = fs::path(base) / (L"tessik-fresh-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(root / L"src");
    // Large enough that a tick shows the speed in megabytes a second.
    std::ofstream(root / L"src" / L"a.bin", std::ios::binary) << std::string(std::size_t{256} << 20, 'a');
    m_dialog->SetText(kIdComboSource, (root / L"src").wstring());
    m_dialog->SetText(kIdComboDest, (root / L"dst").wstring());
    m_dialog->Click(kIdCopy);
    EXPECT_TRUE(WaitFor([&] { return !m_dialog->Text(win::CMirrorDlg::kIdRunEnd).empty(); }));
    const std::wstring line = m_dialog->Text(win::CMirrorDlg::kIdRunEnd);
    EXPECT_EQ(line.rfind(L"Finished: 1 checked, 1 to copy, 1 copied\n", 0), 0u) << std::string(line.begin(), line.end());
    EXPECT_NE(line.find(L" copied in "), std::wstring::npos);
    ExpectReadable(m_dialog->Dialog());
    // The speed with its unit, whole in its box.
    HWND speed = m_dialog->Item(kIdEditSpeed);
    const std::wstring text = CDialogDriver::WindowText(speed);
    EXPECT_EQ(text.size() >= 3 ? text.substr(text.size() - 3) : text, L"B/s") << std::string(text.begin(), text.end());
    RECT room{};
    SendMessageW(speed, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    EXPECT_LE(Draw(speed).m_nWidth, room.right - room.left) << std::string(text.begin(), text.end());
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace tessik::test
