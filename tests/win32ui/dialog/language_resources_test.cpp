// The window's language and its resources: the choice from the user's
// interface language, the strings and templates of each language as the
// program holds them, and the edits that fit a template to the screen.
#include <gtest/gtest.h>

#include <map>

#include "ui_logic/control_ids.h"
#include "win32ui/language_resources.h"
#include "win32ui/screen_fit.h"
#include "win32ui/string_ids.h"
#include "win32ui/template_edit.h"
#include "win32ui/window_language.h"

namespace tessik::win {
namespace {

TEST(WindowLanguage, JapaneseForAJapaneseUserEnglishForEveryoneElse) {
    struct Case {
        LANGID ui;
        LANGID window;
    };
    const Case cases[] = {
        {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), kLanguageJapanese},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_NEUTRAL), kLanguageJapanese},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), kLanguageEnglish},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), kLanguageEnglish},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), kLanguageEnglish},
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), kLanguageEnglish},
        {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), kLanguageEnglish},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowLanguageFor(c.ui), c.window) << std::hex << c.ui;
}

TEST(LanguageResources, StringsComeInTheLanguageAskedFor) {
    const CLanguageResources japanese(GetModuleHandleW(nullptr), kLanguageJapanese);
    const CLanguageResources english(GetModuleHandleW(nullptr), kLanguageEnglish);
    struct Case {
        UINT id;
        const wchar_t* japanese;
        const wchar_t* english;
    };
    const Case cases[] = {
        {kIdsAboutBox, L"Tessik のﾊﾞｰｼﾞｮﾝ情報(&A)...", L"&About Tessik..."},
        {kIdsPickSourcePrompt, L"コピー元フォルダーの選択", L"Choose the source folder"},
        {kIdsPickDestCaption, L"Dis Folder Select", L"Choose the destination folder"},
        {kIdsPreviewEntry, L"プレビュー(&P)...", L"&Preview..."},
        {4711, L"", L""},  // no such string
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(japanese.String(c.id), c.japanese);
        EXPECT_EQ(english.String(c.id), c.english);
    }
    // A language the program does not have still gets a text.
    const CLanguageResources french(GetModuleHandleW(nullptr), MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
    EXPECT_FALSE(french.String(kIdsAboutBox).empty());
}

TEST(TemplateEdit, FontSizeAndStyleOfTheProgramsTemplates) {
    const CLanguageResources japanese(GetModuleHandleW(nullptr), kLanguageJapanese);
    const CLanguageResources english(GetModuleHandleW(nullptr), kLanguageEnglish);
    std::vector<BYTE> ja = japanese.DialogTemplate(kIddMirrorDialog);
    std::vector<BYTE> en = english.DialogTemplate(kIddMirrorDialog);
    EXPECT_EQ(TemplateFontPoints(ja), WORD{9});
    EXPECT_EQ(TemplateFontPoints(en), WORD{8});
    EXPECT_EQ(TemplateFontPoints(japanese.DialogTemplate(kIddAboutBox)), WORD{9});

    ASSERT_TRUE(SetTemplateFontPoints(ja, 7));
    EXPECT_EQ(TemplateFontPoints(ja), WORD{7});
    ASSERT_TRUE(AddTemplateStyle(ja, WS_MINIMIZEBOX));
    ASSERT_TRUE(RemoveTemplateStyle(ja, WS_VISIBLE));
    // The edited template still makes the dialog, with both changes.
    HWND probe = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(ja.data()),
                                            nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(probe, nullptr);
    const LONG style = GetWindowLongW(probe, GWL_STYLE);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_EQ(style & WS_VISIBLE, 0);
    EXPECT_NE(GetDlgItem(probe, kIdComboSource), nullptr);
    DestroyWindow(probe);

    // Bytes that are no extended template are left alone.
    std::vector<BYTE> junk{1, 2, 3};
    EXPECT_FALSE(AddTemplateStyle(junk, WS_MINIMIZEBOX));
    EXPECT_FALSE(SetTemplateFontPoints(junk, 7));
    EXPECT_EQ(TemplateFontPoints(junk), std::nullopt);
    EXPECT_EQ(junk, (std::vector<BYTE>{1, 2, 3}));
}

TEST(ScreenFit, TheLargestFontAtWhichTheDialogFitsItsScreen) {
    const CLanguageResources japanese(GetModuleHandleW(nullptr), kLanguageJapanese);
    const std::vector<BYTE> tmpl = japanese.DialogTemplate(kIddMirrorDialog);
    // A dialog that grows by 110 pixels a point, as a scale of 2 makes the
    // 9-point window 988 by 1148 pixels.
    auto measureIn = [](SIZE area) {
        return [area](const std::vector<BYTE>& t) {
            const int points = *TemplateFontPoints(t);
            return DialogRoom{{points * 110, points * 128}, area};
        };
    };
    struct Case {
        const char* what;
        SIZE area;
        WORD points;
    };
    const Case cases[] = {
        {"room enough", {3840, 2100}, 9},
        {"a 1600 by 1000 screen at a scale of 2", {1600, 960}, 7},
        {"too narrow, high enough", {800, 2000}, 7},
        {"exactly the size", {990, 1152}, 9},
        {"nothing fits: the least size", {100, 100}, kLeastFontPoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TemplateFontPoints(FitTemplate(tmpl, measureIn(c.area))), c.points);
    }
    // The real dialog on this screen.
    const DialogRoom room = MeasureDialog(GetModuleHandleW(nullptr), tmpl);
    EXPECT_GT(room.m_window.cx, 0);
    EXPECT_GT(room.m_area.cy, 0);
}

}  // namespace
}  // namespace tessik::win
