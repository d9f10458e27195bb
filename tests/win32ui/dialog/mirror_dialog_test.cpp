// The Windows window through its real dialog under the system (Wine here):
// it starts with the template's texts; a whole run ends with both bars full
// and "COPY" enabled; Enter and Esc; a prompt of the copy thread answered;
// "EXIT" and the close box during a run; the recent lists in the registry,
// offered at the next start; the About box from the system menu; the
// folder pickers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "dialog_driver.h"
#include "ui_logic/control_ids.h"
#include "win32ui/folder_picker.h"
#include "win32ui/mirror_dlg.h"
#include "win32ui/registry_store.h"
#include "win32ui/report_box.h"

namespace tessik::test {
namespace {

namespace fs = std::filesystem;

// Each test has a program name of its own, so its recent lists are its own.
std::wstring TestApplication() {
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return L"TessikTest-" + std::wstring(name, name + std::strlen(name));
}

// A fresh folder under the user's temporary folder, removed at the end.
class CWinTree {
public:
    CWinTree() {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        m_root = fs::path(base) / (L"tessik-dialog-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(GetTickCount64()));
        fs::create_directories(m_root);
    }
    ~CWinTree() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::wstring Path(const std::wstring& relative) const { return (m_root / relative).wstring(); }
    void Write(const std::wstring& relative, const std::string& content) const {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << content;
    }
    std::string Read(const std::wstring& relative) const {
        std::ifstream in(m_root / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::wstring& relative) const { return fs::exists(m_root / relative); }

private:
    fs::path m_root;
};

// Holds a file open with no sharing, so the engine cannot open it to read.
class CLockedFile {
public:
    explicit CLockedFile(const std::wstring& path)
        : m_hFile(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~CLockedFile() {
        if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    }
    bool Held() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_hFile;
};

std::wstring RegistryValue(const char* section, int index) {
    const std::wstring key = win::CRegistryStore(TestApplication()).SectionKey(section);
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), std::to_wstring(index).c_str(), RRF_RT_REG_SZ, nullptr, data,
                     &size) != ERROR_SUCCESS)
        return L"<missing>";
    return data;
}

// A visible top-level window of class `className` of `thread`, once it
// shows; null after a while.
HWND WaitForThreadWindow(DWORD thread, const wchar_t* className) {
    struct Find {
        const wchar_t* m_szClass;
        HWND m_hFound;
    } find{className, nullptr};
    WaitFor([&] {
        EnumThreadWindows(
            thread,
            [](HWND window, LPARAM data) -> BOOL {
                auto* f = reinterpret_cast<Find*>(data);
                if (!IsWindowVisible(window) || CDialogDriver::ClassName(window) != f->m_szClass) return TRUE;
                f->m_hFound = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.m_hFound != nullptr;
    });
    return find.m_hFound;
}

class MirrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            GTEST_SKIP() << "no X display for the dialog (the Windows tests run under Xvfb)";
        // Every test starts with no recent lists.
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(win::kCompanyKey) + L"\\" + TestApplication()).c_str());
        m_dialog = std::make_unique<CDialogDriver>(TestApplication());
        ASSERT_TRUE(m_dialog->Started()) << "the dialog did not show";
    }
    void TearDown() override { m_dialog.reset(); }

    // Both fields filled, then "COPY".
    void StartRun(const std::wstring& source, const std::wstring& dest) {
        m_dialog->SetText(kIdComboSource, source);
        m_dialog->SetText(kIdComboDest, dest);
        m_dialog->Click(kIdCopy);
        ASSERT_TRUE(WaitFor([&] { return !m_dialog->Enabled(kIdCopy); })) << "the run did not start";
    }
    // The end display: both bars full, both texts empty, "COPY" enabled.
    // The end-of-run report that names the file the user passed over at
    // `question`: shown once the run has ended, answered here.
    void AnswerTheReportNaming(HWND question, const wchar_t* name) {
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
        HWND report = m_dialog->WaitForBox();
        ASSERT_NE(report, nullptr) << "no end-of-run report";
        EXPECT_NE(CDialogDriver::BoxText(report).find(name), std::wstring::npos) << CDialogDriver::BoxText(report);
        CDialogDriver::Press(report, IDOK);
    }

    // The end display of a run that went to its end: both bars full.
    bool WaitForEndDisplay() {
        return WaitFor([&] {
            return m_dialog->Enabled(kIdCopy) && m_dialog->Bar(kIdProgressTotal) == std::pair{32, 32} &&
                   m_dialog->Bar(kIdProgressFile) == std::pair{32, 32};
        });
    }
    // The end-of-run line, once a run has ended.
    std::wstring WaitForRunEndLine() {
        WaitFor([&] { return m_dialog->Enabled(kIdCopy) && !m_dialog->Text(win::CMirrorDlg::kIdRunEnd).empty(); });
        return m_dialog->Text(win::CMirrorDlg::kIdRunEnd);
    }
    bool FocusIn(int id) const {
        HWND focus = m_dialog->Focus();
        return focus && (focus == m_dialog->Item(id) || IsChild(m_dialog->Item(id), focus));
    }

    CWinTree m_tree;
    std::unique_ptr<CDialogDriver> m_dialog;
};

TEST_F(MirrorDialogTest, StartsWithTheTemplatesControlsAndTexts) {
    EXPECT_EQ(CDialogDriver::WindowText(m_dialog->Dialog()), L"Tessik");
    // The controls in template order, which is the tab order: class and text.
    struct Expected {
        const wchar_t* className;
        const wchar_t* text;
    };
    const Expected controls[] = {
        {L"Button", L"COPY"}, {L"Button", L"EXIT"}, {L"ComboBox", L""}, {L"msctls_progress32", L""},
        {L"Static", L""}, {L"ComboBox", L""}, {L"Button", L"参照"}, {L"Button", L"参照"},
        {L"Button", L"コピー元"}, {L"Button", L"コピー先"}, {L"Button", L"全体の状態"},
        {L"msctls_progress32", L""}, {L"Static", L""}, {L"Button", L"コピー中のファイル"},
        {L"Button", L"コピー元に無いファイルを削除する"}, {L"Button", L"セキュリティー情報もコピーする"},
        {L"Edit", L""}, {L"Static", L"チェックしたファイル数"}, {L"Edit", L""}, {L"Static", L"コピーするファイル数"},
        {L"Edit", L""}, {L"Static", L"コピー済みファイル数"}, {L"Edit", L""}, {L"Static", L"経過時間"},
        {L"Edit", L""}, {L"Static", L"残り時間"}, {L"Edit", L""}, {L"Static", L"転送速度"},
        {L"Static", L""},  // the end-of-run line the window adds
        {L"Static", L""},  // the line that tells the pair's filters, empty while none are in force
    };
    HWND child = GetWindow(m_dialog->Dialog(), GW_CHILD);
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.text);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(_wcsicmp(CDialogDriver::ClassName(child).c_str(), e.className), 0)
            << CDialogDriver::ClassName(child).c_str();
        // A progress bar keeps its template text to itself; a combo box's
        // text is its field's.
        if (CDialogDriver::ClassName(child) != L"msctls_progress32" &&
            _wcsicmp(CDialogDriver::ClassName(child).c_str(), L"ComboBox") != 0) {
            EXPECT_EQ(CDialogDriver::WindowText(child), e.text);
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // Dropping down a combo box adds no child of the dialog.
    EXPECT_EQ(child, nullptr) << (child ? CDialogDriver::ClassName(child) + L": " + CDialogDriver::WindowText(child)
                                        : std::wstring());

    EXPECT_TRUE(m_dialog->Text(kIdComboSource).empty());
    EXPECT_TRUE(m_dialog->Text(kIdComboDest).empty());
    EXPECT_FALSE(m_dialog->Checked(kIdDeleteExtra));
    EXPECT_FALSE(m_dialog->Checked(kIdCopySecurity));
    EXPECT_TRUE(m_dialog->Enabled(kIdCopy));
    // The focus starts in the source field; the read-only counters are no
    // tab stops; the end-of-run line lies below the buttons, inside the window.
    EXPECT_TRUE(WaitFor([&] { return FocusIn(kIdComboSource); }, 5s));
    for (int id : {kIdEditChecked, kIdEditToCopy, kIdEditCopied, kIdEditElapsed, kIdEditRemain, kIdEditSpeed})
        EXPECT_EQ(GetWindowLongW(m_dialog->Item(id), GWL_STYLE) & WS_TABSTOP, 0) << id;
    EXPECT_NE(GetWindowLongW(m_dialog->Item(kIdComboSource), GWL_STYLE) & WS_TABSTOP, 0);
    RECT copy{};
    RECT line{};
    RECT client{};
    GetWindowRect(m_dialog->Item(kIdCopy), &copy);
    GetWindowRect(m_dialog->Item(win::CMirrorDlg::kIdRunEnd), &line);
    GetClientRect(m_dialog->Dialog(), &client);
    MapWindowPoints(m_dialog->Dialog(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GE(line.top, copy.bottom);
    EXPECT_LE(line.bottom, client.bottom);
    EXPECT_NE(GetWindowLongW(m_dialog->Dialog(), GWL_STYLE) & WS_MINIMIZEBOX, 0);
    EXPECT_NE(SendMessageW(m_dialog->Dialog(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(GetWindowLongW(m_dialog->Dialog(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    // The About entry ends the system menu.
    HMENU menu = GetSystemMenu(m_dialog->Dialog(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int last = GetMenuItemCount(menu) - 1;
    wchar_t entry[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(last), entry, 128, MF_BYPOSITION);
    EXPECT_STREQ(entry, L"Tessik のﾊﾞｰｼﾞｮﾝ情報(&A)...");
    EXPECT_EQ(GetMenuItemID(menu, last), static_cast<UINT>(kIdmAboutBox));
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(last - 1), MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
}

TEST_F(MirrorDialogTest, WholeRunEndsWithBothBarsFullAndCopyEnabled) {
    m_tree.Write(L"src\\a.txt", "alpha");
    m_tree.Write(L"src\\写真\\b.txt", "beta");
    StartRun(m_tree.Path(L"src"), m_tree.Path(L"dst"));
    ASSERT_TRUE(WaitForEndDisplay());
    EXPECT_EQ(m_tree.Read(L"dst\\a.txt"), "alpha");
    EXPECT_EQ(m_tree.Read(L"dst\\写真\\b.txt"), "beta");
    EXPECT_EQ(m_dialog->Text(kIdEditChecked), L"2");
    EXPECT_EQ(m_dialog->Text(kIdEditToCopy), L"2");
    EXPECT_EQ(m_dialog->Text(kIdEditCopied), L"2");
    EXPECT_TRUE(m_dialog->Text(kIdTextDir).empty());
    EXPECT_TRUE(m_dialog->Text(kIdTextFile).empty());
    EXPECT_TRUE(m_dialog->Text(kIdEditRemain).empty());
    const std::wstring line = WaitForRunEndLine();
    EXPECT_EQ(line.rfind(L"完了: チェック 2、コピー対象 2、コピー済み 2", 0), 0u) << line;
    EXPECT_NE(line.find(L"経過時間"), std::wstring::npos) << line;
    EXPECT_EQ(m_dialog->WaitForBox(300ms), nullptr) << "a plain run shows no message";
    // Enter after the run starts the next one, not the end of the program.
    EXPECT_TRUE(WaitFor([&] { return FocusIn(kIdCopy); }, 5s));
}

TEST_F(MirrorDialogTest, EnterIsCopyAndEscIsExit) {
    m_tree.Write(L"src\\a", "a");
    // Enter with an empty destination field: nothing happens.
    m_dialog->SetText(kIdComboSource, m_tree.Path(L"src"));
    m_dialog->Key(VK_RETURN);
    // A time that must pass: a run that Enter wrongly began would show in
    // these two ticks of the progress timer.
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(m_dialog->Enabled(kIdCopy));
    EXPECT_TRUE(m_dialog->Text(kIdTextDir).empty());
    EXPECT_FALSE(m_tree.Exists(L"dst"));

    m_dialog->SetText(kIdComboDest, m_tree.Path(L"dst"));
    m_dialog->Key(VK_RETURN);
    ASSERT_TRUE(WaitForEndDisplay());
    EXPECT_EQ(m_tree.Read(L"dst\\a"), "a");

    m_dialog->Key(VK_ESCAPE);
    EXPECT_TRUE(m_dialog->WaitEnded());
}

TEST_F(MirrorDialogTest, APromptOfTheCopyThreadIsAnswered) {
    m_tree.Write(L"src\\locked.bin", "held");
    m_tree.Write(L"src\\free.txt", "free");
    CLockedFile lock(m_tree.Path(L"src\\locked.bin"));
    ASSERT_TRUE(lock.Held());
    StartRun(m_tree.Path(L"src"), m_tree.Path(L"dst"));
    HWND box = m_dialog->WaitForBox();
    ASSERT_NE(box, nullptr) << "no prompt for the locked file";
    EXPECT_EQ(CDialogDriver::WindowText(box), TestApplication());  // captioned with the application's name
    EXPECT_NE(CDialogDriver::BoxText(box).find(L"locked.bin"), std::wstring::npos) << CDialogDriver::BoxText(box);
    for (int id : {IDABORT, IDRETRY, IDIGNORE}) EXPECT_NE(GetDlgItem(box, id), nullptr) << id;
    EXPECT_FALSE(IsWindowEnabled(m_dialog->Dialog()));  // the prompt is modal to the dialog
    CDialogDriver::Press(box, IDIGNORE);
    AnswerTheReportNaming(box, L"locked.bin");
    ASSERT_TRUE(WaitForEndDisplay());
    EXPECT_EQ(m_tree.Read(L"dst\\free.txt"), "free");
    EXPECT_FALSE(m_tree.Exists(L"dst\\locked.bin"));
    EXPECT_TRUE(IsWindowEnabled(m_dialog->Dialog()));
}

// The check box of a question's box whose text is `text`, null when it has none.
HWND CheckBoxOf(HWND box, const std::wstring& text) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (CDialogDriver::ClassName(child) == L"Button" && CDialogDriver::WindowText(child) == text) return child;
    return nullptr;
}

// Twenty-two unreadable files: one question, answered for the rest of the
// run, and a report too long for a message box, shown whole.
TEST_F(MirrorDialogTest, TheSameForTheRestOfTheRunAsksOnceForManyFailures) {
    constexpr int kLocked = 22;
    std::vector<std::unique_ptr<CLockedFile>> locks;
    for (int i = 0; i < kLocked; ++i) {
        const std::wstring name = L"src\\locked" + std::to_wstring(i) + L".bin";
        m_tree.Write(name, "held");
        locks.push_back(std::make_unique<CLockedFile>(m_tree.Path(name)));
        ASSERT_TRUE(locks.back()->Held());
    }
    m_tree.Write(L"src\\free.txt", "free");
    StartRun(m_tree.Path(L"src"), m_tree.Path(L"dst"));
    HWND box = m_dialog->WaitForBox();
    ASSERT_NE(box, nullptr) << "no prompt for a locked file";
    HWND same = CheckBoxOf(box, L"この実行の残りも同じようにする");
    ASSERT_NE(same, nullptr) << CDialogDriver::BoxText(box);
    for (int id : {IDABORT, IDRETRY, IDIGNORE}) EXPECT_NE(GetDlgItem(box, id), nullptr) << id;
    PostMessageW(same, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(same, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5s));
    CDialogDriver::Press(box, IDIGNORE);
    // No second question: the report comes next, naming every file in a
    // box that scrolls.
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    HWND report = m_dialog->WaitForBox();
    ASSERT_NE(report, nullptr) << "no end-of-run report";
    HWND whole = GetDlgItem(report, win::kIdReportText);
    ASSERT_NE(whole, nullptr) << "the report is not shown whole";
    EXPECT_NE(GetWindowLongW(whole, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_NE(GetWindowLongW(whole, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(CDialogDriver::WindowText(report), TestApplication());
    const std::wstring text = CDialogDriver::WindowText(whole);
    for (int i = 0; i < kLocked; ++i)
        EXPECT_NE(text.find(L"locked" + std::to_wstring(i) + L".bin"), std::wstring::npos) << i << ": " << text.size();
    EXPECT_EQ(CheckBoxOf(report, L"この実行の残りも同じようにする"), nullptr) << "a report is no question";
    CDialogDriver::Press(report, IDOK);
    const std::wstring line = WaitForRunEndLine();
    EXPECT_EQ(line.rfind(L"完了（飛ばした項目があります）", 0), 0u) << line;
    EXPECT_NE(line.find(L"飛ばした項目 " + std::to_wstring(kLocked)), std::wstring::npos) << line;
    EXPECT_EQ(m_tree.Read(L"dst\\free.txt"), "free");

    // The next run asks again.
    m_dialog->Click(kIdCopy);
    box = m_dialog->WaitForBox();
    ASSERT_NE(box, nullptr) << "a new run does not ask again";
    ASSERT_NE(CheckBoxOf(box, L"この実行の残りも同じようにする"), nullptr);
    EXPECT_EQ(SendMessageW(CheckBoxOf(box, L"この実行の残りも同じようにする"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    CDialogDriver::Press(box, IDABORT);
    report = m_dialog->WaitForBox();
    if (report && report != box) CDialogDriver::Press(report, IDOK);
    EXPECT_EQ(WaitForRunEndLine().rfind(L"エラーで終了しました", 0), 0u) << m_dialog->Text(win::CMirrorDlg::kIdRunEnd);
}

TEST_F(MirrorDialogTest, ContextMenuHasAboutAndAPreviewThatStartsTheRunAsPlanned) {
    m_tree.Write(L"src\\a.txt", "alpha");
    m_tree.Write(L"src\\sub\\b.txt", "beta");
    m_dialog->SetText(kIdComboSource, m_tree.Path(L"src"));
    m_dialog->SetText(kIdComboDest, m_tree.Path(L"dst"));
    // Enter first, which is Cancel, then OK.
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        // Shift+F10 and the menu key come as a context menu at -1, -1.
        m_dialog->Post(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_dialog->Dialog()), MAKELPARAM(-1, -1));
        HWND menu = WaitForThreadWindow(GetWindowThreadProcessId(m_dialog->Dialog(), nullptr), L"#32768");
        ASSERT_NE(menu, nullptr) << "no context menu";
        auto* items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
        ASSERT_NE(items, nullptr);
        // About, Preview, Filters and Last runs.
        ASSERT_EQ(GetMenuItemCount(items), 4);
        wchar_t text[128] = {};
        GetMenuStringW(items, 0, text, 128, MF_BYPOSITION);
        EXPECT_STREQ(text, L"Tessik のﾊﾞｰｼﾞｮﾝ情報(&A)...");
        GetMenuStringW(items, 1, text, 128, MF_BYPOSITION);
        EXPECT_STREQ(text, L"プレビュー(&P)...");
        GetMenuStringW(items, 2, text, 128, MF_BYPOSITION);
        EXPECT_STREQ(text, L"フィルター(&F)...");
        // Its mnemonic chooses the preview.
        PostMessageW(menu, WM_CHAR, L'p', 0);
        HWND box = m_dialog->WaitForBox();
        ASSERT_NE(box, nullptr) << "no preview";
        // The totals, then every action sorted by path, in a box that scrolls.
        wchar_t shown[4096] = {};
        GetWindowTextW(GetDlgItem(box, 1020), shown, 4096);
        const std::wstring totals = shown;
        EXPECT_NE(totals.find(L"コピーするファイル: 2（9 バイト）"), std::wstring::npos) << totals.size();
        EXPECT_NE(totals.find(L"作成するフォルダー: 2"), std::wstring::npos);
        const std::size_t a = totals.find(L"コピー  a.txt  (5)");
        const std::size_t sub = totals.find(L"フォルダー作成  sub\\");
        const std::size_t b = totals.find(L"コピー  sub\\b.txt  (4)");
        EXPECT_NE(a, std::wstring::npos) << totals.size();
        EXPECT_TRUE(a < sub && sub < b) << a << " " << sub << " " << b;
        EXPECT_FALSE(m_tree.Exists(L"dst"));  // a preview writes nothing
        if (answer == IDCANCEL) {
            EXPECT_TRUE(WaitFor([&] { return m_dialog->Focus() == GetDlgItem(box, IDCANCEL); }, 5s));
            m_dialog->Key(VK_RETURN);
        } else {
            CDialogDriver::Press(box, answer);
        }
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    }
    ASSERT_TRUE(WaitForEndDisplay());
    EXPECT_EQ(m_tree.Read(L"dst\\sub\\b.txt"), "beta");
}

TEST_F(MirrorDialogTest, ExitDuringARunStopsItAndASecondExitCloses) {
    m_tree.Write(L"src\\locked.bin", "held");
    CLockedFile lock(m_tree.Path(L"src\\locked.bin"));
    ASSERT_TRUE(lock.Held());
    StartRun(m_tree.Path(L"src"), m_tree.Path(L"dst"));
    HWND box = m_dialog->WaitForBox();
    ASSERT_NE(box, nullptr);
    // "EXIT" while the copy thread waits at its prompt: the stop request.
    m_dialog->Post(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(m_dialog->Item(kIdExit)));
    std::this_thread::sleep_for(700ms);  // two ticks: the finishing tick must not end the dialog or block
    EXPECT_TRUE(IsWindow(box)) << "the prompt was taken away";
    CDialogDriver::Press(box, IDIGNORE);
    AnswerTheReportNaming(box, L"locked.bin");
    // A stopped run does not look finished.
    const std::wstring line = WaitForRunEndLine();
    EXPECT_EQ(line.rfind(L"ユーザーが中止しました", 0), 0u) << line;
    EXPECT_TRUE(m_dialog->Text(kIdEditRemain).empty());
    EXPECT_FALSE(m_dialog->Ended());
    m_dialog->Click(kIdExit);
    EXPECT_TRUE(m_dialog->WaitEnded());
}

TEST_F(MirrorDialogTest, CloseBoxDuringARunStopsWaitsAndEnds) {
    m_tree.Write(L"src\\locked.bin", "held");
    CLockedFile lock(m_tree.Path(L"src\\locked.bin"));
    ASSERT_TRUE(lock.Held());
    StartRun(m_tree.Path(L"src"), m_tree.Path(L"dst"));
    HWND box = m_dialog->WaitForBox();
    ASSERT_NE(box, nullptr);
    // The close box while the prompt is open: the window ends once the
    // prompt is answered and the run has wound down.
    m_dialog->Post(WM_CLOSE, 0, 0);
    // A time that must pass: a close that ended the window under the open
    // prompt would have done so by now.
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(m_dialog->Ended());
    ASSERT_TRUE(IsWindow(box));
    CDialogDriver::Press(box, IDABORT);
    EXPECT_TRUE(m_dialog->WaitEnded());
}

TEST_F(MirrorDialogTest, RecentListsLandInTheRegistryAndAreOfferedAtTheNextStart) {
    m_tree.Write(L"Src\\a", "a");
    StartRun(m_tree.Path(L"Src"), m_tree.Path(L"dst"));
    ASSERT_TRUE(WaitForEndDisplay());
    EXPECT_EQ(RegistryValue("SrcMRU", 0), m_tree.Path(L"Src"));
    EXPECT_EQ(RegistryValue("DisMRU", 0), m_tree.Path(L"dst"));
    for (int n = 1; n < 10; ++n) {
        EXPECT_EQ(RegistryValue("SrcMRU", n), L"") << n;
        EXPECT_EQ(RegistryValue("DisMRU", n), L"") << n;
    }
    m_dialog->Click(kIdExit);
    ASSERT_TRUE(m_dialog->WaitEnded());

    m_dialog = std::make_unique<CDialogDriver>(TestApplication());
    ASSERT_TRUE(m_dialog->Started());
    EXPECT_EQ(m_dialog->ComboItems(kIdComboSource), std::vector<std::wstring>{m_tree.Path(L"Src")});
    EXPECT_EQ(m_dialog->ComboItems(kIdComboDest), std::vector<std::wstring>{m_tree.Path(L"dst")});
    EXPECT_TRUE(m_dialog->Text(kIdComboSource).empty());  // offered, not selected

    // The same folder in other letter case is the same entry on Windows.
    StartRun(m_tree.Path(L"SRC"), m_tree.Path(L"dst2"));
    ASSERT_TRUE(WaitForEndDisplay());
    EXPECT_EQ(m_dialog->ComboItems(kIdComboSource), std::vector<std::wstring>{m_tree.Path(L"SRC")});
    EXPECT_EQ(m_dialog->ComboItems(kIdComboDest),
              (std::vector<std::wstring>{m_tree.Path(L"dst2"), m_tree.Path(L"dst")}));
    EXPECT_EQ(m_dialog->Text(kIdComboSource), m_tree.Path(L"SRC"));
    EXPECT_EQ(RegistryValue("DisMRU", 1), m_tree.Path(L"dst"));
}

TEST_F(MirrorDialogTest, AboutBoxFromTheSystemMenu) {
    // The entry's id is matched after masking, so 16 to 31 all open it.
    for (WPARAM command : {WPARAM(kIdmAboutBox), WPARAM(0x001F)}) {
        SCOPED_TRACE(command);
        m_dialog->Post(WM_SYSCOMMAND, command, 0);
        HWND about = m_dialog->WaitForBox();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(CDialogDriver::WindowText(about), L"Tessikのﾊﾞｰｼﾞｮﾝ情報");
        EXPECT_NE(CDialogDriver::BoxText(about).find(L"Tessik Version 1.0"), std::wstring::npos);
        EXPECT_EQ(CDialogDriver::WindowText(GetDlgItem(about, IDOK)), L"OK");
        CDialogDriver::Press(about, IDOK);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));
    }
    EXPECT_FALSE(m_dialog->Ended());
    EXPECT_TRUE(m_dialog->Enabled(kIdCopy));
}

TEST_F(MirrorDialogTest, APurgeThatEmptiesTheDestinationIsAskedAboutFirst) {
    fs::create_directories(m_tree.Path(L"src"));  // an empty source folder
    for (int i = 0; i < 12; ++i) m_tree.Write(L"dst\\old" + std::to_wstring(i), "old");
    SendMessageW(m_dialog->Item(kIdDeleteExtra), BM_SETCHECK, BST_CHECKED, 0);
    m_dialog->SetText(kIdComboSource, m_tree.Path(L"src"));
    m_dialog->SetText(kIdComboDest, m_tree.Path(L"dst"));
    m_dialog->Click(kIdCopy);
    HWND box = m_dialog->WaitForBox();
    ASSERT_NE(box, nullptr) << "no question before the purge";
    // In the window's language.
    const std::wstring question = CDialogDriver::BoxText(box);
    EXPECT_NE(question.find(L"コピー元フォルダー " + m_tree.Path(L"src") + L" は空です。"), std::wstring::npos);
    EXPECT_NE(question.find(L"12 項目のうち 12 項目を削除します（ファイル 12、フォルダー 0）"), std::wstring::npos)
        << question;
    EXPECT_NE(GetDlgItem(box, IDCANCEL), nullptr);
    // Enter must not delete: it is Cancel.
    EXPECT_TRUE(WaitFor([&] { return m_dialog->Focus() == GetDlgItem(box, IDCANCEL); }, 5s));
    m_dialog->Key(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box) && m_dialog->Enabled(kIdCopy); }));
    EXPECT_TRUE(m_tree.Exists(L"dst\\old0"));  // nothing was written
    EXPECT_TRUE(m_dialog->ComboItems(kIdComboSource).empty());

    m_dialog->Click(kIdCopy);
    box = m_dialog->WaitForBox();
    ASSERT_NE(box, nullptr);
    CDialogDriver::Press(box, IDOK);
    ASSERT_TRUE(WaitForEndDisplay());
    EXPECT_FALSE(m_tree.Exists(L"dst\\old0"));
}

// The shell's file dialog in folder mode: the name field and its OK button.
constexpr int kFileDialogName = 1152;

TEST_F(MirrorDialogTest, PickerIsTheFileDialogInFolderModeAndPutsTheChoiceBack) {
    m_tree.Write(L"pick\\a", "a");
    // Trailing blanks and one separator go before the shell's dialog opens.
    m_dialog->SetText(kIdComboSource, m_tree.Path(L"pick") + L"\\  ");
    m_dialog->Click(kIdBrowseSource);
    HWND picker = m_dialog->WaitForBox();
    ASSERT_NE(picker, nullptr) << "no folder dialog";
    EXPECT_EQ(CDialogDriver::WindowText(picker), L"コピー元フォルダーの選択");
    ASSERT_NE(GetDlgItem(picker, kFileDialogName), nullptr) << "not the file dialog";
    // The folder typed into the name field, then OK: the field takes the
    // chosen folder's path without a trailing separator.
    SendMessageW(GetDlgItem(picker, kFileDialogName), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(m_tree.Path(L"pick").c_str()));
    CDialogDriver::Press(picker, IDOK);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(picker); }));
    EXPECT_EQ(m_dialog->Text(kIdComboSource), m_tree.Path(L"pick"));
    EXPECT_TRUE(m_dialog->ComboItems(kIdComboSource).empty());  // the recent list changes only with a run

    // Cancel keeps the field's text.
    m_dialog->SetText(kIdComboDest, L"typed");
    m_dialog->Click(kIdBrowseDest);
    picker = m_dialog->WaitForBox();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(CDialogDriver::WindowText(picker), L"コピー先フォルダーの選択");
    CDialogDriver::Press(picker, IDCANCEL);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(picker); }));
    EXPECT_EQ(m_dialog->Text(kIdComboDest), L"typed");
}

// The tree of folders, which the picker falls back to where the system has
// no file dialog: its caption and prompt, and OK.
TEST(FolderTree, HasItsTitlesAndGivesTheFolderChosen) {
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) GTEST_SKIP() << "no X display for the dialog";
    std::atomic<DWORD> thread{0};
    BOOL chosen = FALSE;
    std::wstring path;
    std::thread tree([&] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        thread = GetCurrentThreadId();
        win::CFolderPicker picker;
        picker.m_strCaption = L"Src Folder Select";
        picker.m_strPrompt = L"コピー元フォルダーの選択";
        chosen = picker.BrowseTree(nullptr);
        path = picker.m_strPath;
        if (SUCCEEDED(com)) CoUninitialize();
    });
    WaitFor([&] { return thread.load() != 0; });
    HWND box = WaitForThreadWindow(thread, L"#32770");
    if (!box) {
        tree.detach();  // still in the shell's call: the program ends with the failure
        FAIL() << "no folder tree";
    }
    EXPECT_EQ(CDialogDriver::WindowText(box), L"Src Folder Select");
    EXPECT_NE(CDialogDriver::BoxText(box).find(L"コピー元フォルダーの選択"), std::wstring::npos)
        << CDialogDriver::BoxText(box);
    // (Wine 8's tree opens at the desktop whatever folder it is asked to
    // select, so which folder it gives is not checked here.)
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(box, IDOK)) != FALSE; }, 5s));
    CDialogDriver::Press(box, IDOK);
    tree.join();
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(fs::is_directory(path)) << path;
}

}  // namespace
}  // namespace tessik::test
