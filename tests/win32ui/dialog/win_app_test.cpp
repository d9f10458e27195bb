// The program's name and the recent lists' path comparison, as Windows
// gives them.
#include <gtest/gtest.h>

#include "win32ui/win_app.h"

namespace tessik::win {
namespace {

TEST(WinApp, ApplicationNameIsTheExecutablesBaseName) { EXPECT_EQ(ExecutableBaseName(), L"win32ui_tests"); }

TEST(WinApp, FolderPathsCompareWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"C:\\Daten", "c:\\DATEN", true},
        {"C:\\Ärger", "C:\\ärger", true},    // beyond ASCII, as NTFS compares names
        {"C:\\Ａ", "C:\\ａ", true},           // full-width letters
        {"C:\\データ", "C:\\データ", true},
        {"C:\\data", "C:\\data\\", false},   // a trailing separator is another entry
        {"C:\\a", "C:\\b", false},
        {"C:\\ß", "C:\\ss", false},           // no folding of one letter into two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(SamePathIgnoringCase(c.a, c.b), c.same);
    }
}

}  // namespace
}  // namespace tessik::win
