// The English window as a fresh Windows shows it: this program runs in a
// Wine prefix made for it alone, with no font replacement, so a label whose
// font lacks its characters would be a row of empty boxes. Every text is
// English, drawn with glyphs the control's font has, and fits its control:
// the labels, the About box, a question, the report, the end-of-run line.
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

// Whether a control wraps its text into lines: a static text that is left,
// centred or right aligned, and a button marked multi-line.
bool Wraps(HWND control) {
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (CDialogDriver::ClassName(control) == L"Static") {
        const LONG type = style & SS_TYPEMASK;
        return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    }
    return (style & BS_MULTILINE) != 0;
}

// The room a control has for its text: a check box's box and gap taken off.
SIZE TextRoom(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    SIZE room{client.right - client.left, client.bottom - client.top};
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (CDialogDriver::ClassName(control) == L"Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        room.cx -= GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2;
    return room;
}

struct Drawn {
    std::wstring m_strFace;  // the face the system chose for the control's font
    int m_nMissing = 0;      // characters the font has no glyph for
    SIZE m_size{};           // what the text takes, wrapped where the control wraps it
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
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            drawn.m_nMissing += glyphs[i] == 0xFFFF && text[i] != L'\n' && text[i] != L'\r' ? 1 : 0;
        // A word longer than the line still widens the rectangle.
        RECT rect{0, 0, TextRoom(control).cx, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                  DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (Wraps(control) ? DT_WORDBREAK : 0u));
        drawn.m_size = {rect.right - rect.left, rect.bottom - rect.top};
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return drawn;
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
        const SIZE room = TextRoom(child);
        EXPECT_LE(drawn.m_size.cx, room.cx) << "cut off";
        // A frame's caption and a push button's text stand on one line.
        const LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (cls == L"Static" || type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
            EXPECT_LE(drawn.m_size.cy, room.cy) << "cut off below";
        }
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

TEST_F(EnglishWindowTest, AQuestionTheSpeedAndTheEndOfARunInEnglish) {
    namespace fs = std::filesystem;
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    const fs::path root = fs::path(base) / (L"tessik-fresh-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(root / L"src");
    std::ofstream(root / L"src" / L"a.bin", std::ios::binary) << std::string(std::size_t{64} << 20, 'a');
    std::ofstream(root / L"src" / L"z.bin", std::ios::binary) << "held";
    // Held open with no sharing: the run asks about it, and its ticks go on
    // while the question waits.
    HANDLE held = CreateFileW((root / L"src" / L"z.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    m_dialog->SetText(kIdComboSource, (root / L"src").wstring());
    m_dialog->SetText(kIdComboDest, (root / L"dst").wstring());
    m_dialog->Click(kIdCopy);
    HWND question = m_dialog->WaitForBox();
    ASSERT_NE(question, nullptr) << "no question about the held file";
    ExpectReadable(question);

    // The speed with its unit, whole in its box.
    HWND speed = m_dialog->Item(kIdEditSpeed);
    EXPECT_TRUE(WaitFor([&] {
        const std::wstring text = CDialogDriver::WindowText(speed);
        return text.size() > 3 && text.substr(text.size() - 3) == L"B/s";
    }));
    const std::wstring text = CDialogDriver::WindowText(speed);
    RECT room{};
    SendMessageW(speed, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    EXPECT_LE(Draw(speed).m_size.cx, room.right - room.left) << std::string(text.begin(), text.end());

    CDialogDriver::Press(question, IDIGNORE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    HWND report = m_dialog->WaitForBox();
    ASSERT_NE(report, nullptr) << "no end-of-run report";
    ExpectReadable(report);
    CDialogDriver::Press(report, IDOK);
    EXPECT_TRUE(WaitFor([&] { return !m_dialog->Text(win::CMirrorDlg::kIdRunEnd).empty(); }));
    const std::wstring line = m_dialog->Text(win::CMirrorDlg::kIdRunEnd);
    EXPECT_EQ(line.rfind(L"Finished, but some items were left out: 2 checked, 2 to copy, 1 copied\n1 passed over, ", 0), 0u)
        << std::string(line.begin(), line.end());
    ExpectReadable(m_dialog->Dialog());
    CloseHandle(held);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace tessik::test
