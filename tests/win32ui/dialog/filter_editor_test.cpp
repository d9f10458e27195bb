// The Windows window's filter editor through its real dialog under the
// system (Wine here): "Filters..." of the context menu edits the rules of
// the pair in the fields, a line that is no rule is named and keeps the
// editor open, the ready list comes with one click, the list lands in the
// registry beside the recent lists, the line below the options counts it,
// and "COPY" leaves out what it names and never purges it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dialog_driver.h"
#include "ui_logic/control_ids.h"
#include "ui_logic/pair_filters.h"
#include "win32ui/filter_editor.h"
#include "win32ui/filter_store.h"
#include "win32ui/mirror_dlg.h"
#include "win32ui/registry_store.h"
#include "win32ui/win_text.h"

namespace tessik::test {
namespace {

namespace fs = std::filesystem;

std::wstring TestApplication() {
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return L"TessikTest-" + std::wstring(name, name + std::strlen(name));
}

// A visible window of `thread` of class `className` that is none of `except`.
HWND WaitForWindow(DWORD thread, const wchar_t* className, std::initializer_list<HWND> except = {}) {
    struct Find {
        const wchar_t* m_szClass;
        std::initializer_list<HWND> m_except;
        HWND m_hFound;
    } find{className, except, nullptr};
    WaitFor([&] {
        EnumThreadWindows(
            thread,
            [](HWND window, LPARAM data) -> BOOL {
                auto* f = reinterpret_cast<Find*>(data);
                if (!IsWindowVisible(window) || CDialogDriver::ClassName(window) != f->m_szClass) return TRUE;
                for (HWND other : f->m_except)
                    if (other == window) return TRUE;
                f->m_hFound = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.m_hFound != nullptr;
    });
    return find.m_hFound;
}

class FilterEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            GTEST_SKIP() << "no X display for the dialog (the Windows tests run under Xvfb)";
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(win::kCompanyKey) + L"\\" + TestApplication()).c_str());
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        m_root = fs::path(base) / (L"tessik-filters-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(GetTickCount64()));
        fs::create_directories(m_root);
        m_dialog = std::make_unique<CDialogDriver>(TestApplication());
        ASSERT_TRUE(m_dialog->Started()) << "the dialog did not show";
    }
    void TearDown() override {
        m_dialog.reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(win::kCompanyKey) + L"\\" + TestApplication()).c_str());
    }
    std::wstring Path(const std::wstring& relative) const { return (m_root / relative).wstring(); }
    void Write(const std::wstring& relative, const std::string& content) const {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << content;
    }
    bool Exists(const std::wstring& relative) const { return fs::exists(m_root / relative); }
    DWORD GuiThread() const { return GetWindowThreadProcessId(m_dialog->Dialog(), nullptr); }

    // "Filters..." chosen from the context menu by its mnemonic.
    HWND OpenEditor() {
        m_dialog->Post(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_dialog->Dialog()), MAKELPARAM(-1, -1));
        HWND menu = WaitForWindow(GuiThread(), L"#32768");
        if (menu == nullptr) return nullptr;
        PostMessageW(menu, WM_CHAR, L'f', 0);
        return m_dialog->WaitForBox();
    }

    fs::path m_root;
    std::unique_ptr<CDialogDriver> m_dialog;
};

TEST_F(FilterEditorTest, SavedRulesAreKeptWithThePairAndUsedByCopy) {
    Write(L"src\\keep.txt", "k");
    Write(L"src\\Thumbs.db", "t");
    Write(L"src\\sub\\x.tmp", "x");
    Write(L"src\\logs\\a.log", "a");
    Write(L"dst\\mine.tmp", "the user's own");
    Write(L"dst\\gone.txt", "g");
    m_dialog->SetText(kIdComboSource, Path(L"src"));
    m_dialog->SetText(kIdComboDest, Path(L"dst"));
    SendMessageW(m_dialog->Item(kIdDeleteExtra), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(m_dialog->Text(win::CMirrorDlg::kIdFilters).empty());

    HWND editor = OpenEditor();
    ASSERT_NE(editor, nullptr) << "no filter editor";
    ASSERT_NE(GetDlgItem(editor, win::kIdFilterLines), nullptr);
    EXPECT_TRUE(CDialogDriver::WindowText(GetDlgItem(editor, win::kIdFilterLines)).empty());

    // A line that is no rule: named in a box, the editor stays.
    SendMessageW(GetDlgItem(editor, win::kIdFilterLines), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"logs/\r\nbad[\r\n"));
    CDialogDriver::Press(editor, IDOK);
    HWND refusal = WaitForWindow(GuiThread(), L"#32770", {m_dialog->Dialog(), editor});
    ASSERT_NE(refusal, nullptr) << "no refusal";
    const std::wstring said = CDialogDriver::BoxText(refusal);
    EXPECT_NE(said.find(L"2"), std::wstring::npos) << win::Narrow(said);
    EXPECT_NE(said.find(L"bad["), std::wstring::npos) << win::Narrow(said);
    CDialogDriver::Press(refusal, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(refusal); }));
    EXPECT_TRUE(IsWindow(editor));

    // The ready list with one click, after the user's own line; then OK.
    SendMessageW(GetDlgItem(editor, win::kIdFilterLines), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"logs/\r\n"));
    CDialogDriver::Press(editor, win::kIdFilterReady);
    ASSERT_TRUE(WaitFor([&] {
        return CDialogDriver::WindowText(GetDlgItem(editor, win::kIdFilterLines)).rfind(L"logs/\r\nThumbs.db\r\n", 0) ==
               0;
    }));
    CDialogDriver::Press(editor, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(editor); }));

    // In the registry beside the recent lists, nine rules, and said so.
    win::CRegistryFilterStore store(TestApplication());
    EXPECT_EQ(LoadPairFilters(store, win::Narrow(Path(L"src")), win::Narrow(Path(L"dst")), NameCase::Folded).size(),
              9u);
    EXPECT_NE(m_dialog->Text(win::CMirrorDlg::kIdFilters).find(L"9"), std::wstring::npos);

    m_dialog->Click(kIdCopy);
    ASSERT_TRUE(WaitFor([&] { return !m_dialog->Text(win::CMirrorDlg::kIdRunEnd).empty() && m_dialog->Enabled(kIdCopy); }));
    EXPECT_TRUE(Exists(L"dst\\keep.txt"));
    EXPECT_TRUE(Exists(L"dst\\sub"));
    EXPECT_FALSE(Exists(L"dst\\Thumbs.db"));
    EXPECT_FALSE(Exists(L"dst\\sub\\x.tmp"));
    EXPECT_FALSE(Exists(L"dst\\logs"));
    EXPECT_FALSE(Exists(L"dst\\gone.txt"));
    EXPECT_TRUE(Exists(L"dst\\mine.tmp"));
}

TEST_F(FilterEditorTest, NeedsBothFolders) {
    m_dialog->SetText(kIdComboSource, Path(L"src"));
    HWND box = OpenEditor();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetDlgItem(box, win::kIdFilterLines), nullptr) << "the editor opened without a destination";
    CDialogDriver::Press(box, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
}

}  // namespace
}  // namespace tessik::test
