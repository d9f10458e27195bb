// Every path reaches the wide calls in one absolute "\\?\" form.
#include "platform/win32/long_path.h"

#include <gtest/gtest.h>

namespace tessik::win32 {
namespace {

TEST(LongPath, NormalisesToTheVerbatimForm) {
    const std::wstring current = L"C:\\work\\here";
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\a\\b", L"\\\\?\\C:\\a\\b"},
        {L"C:/a/b/", L"\\\\?\\C:\\a\\b"},
        {L"C:\\a\\.\\b\\..\\c", L"\\\\?\\C:\\a\\c"},
        {L"C:\\a\\\\b", L"\\\\?\\C:\\a\\b"},
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"C:", L"\\\\?\\C:\\"},
        {L"C:\\..", L"\\\\?\\C:\\"},
        {L"rel\\x", L"\\\\?\\C:\\work\\here\\rel\\x"},
        {L".", L"\\\\?\\C:\\work\\here"},
        {L"..\\up", L"\\\\?\\C:\\work\\up"},
        {L"\\rooted", L"\\\\?\\C:\\rooted"},
        {L"\\\\server\\share\\dir", L"\\\\?\\UNC\\server\\share\\dir"},
        {L"//server/share", L"\\\\?\\UNC\\server\\share\\"},
        {L"\\\\?\\C:\\kept\\.\\as is", L"\\\\?\\C:\\kept\\.\\as is"},
        {L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
        // Names that the plain form would read as a device or trim.
        {L"C:\\d\\aux", L"\\\\?\\C:\\d\\aux"},
        {L"C:\\d\\trailing. ", L"\\\\?\\C:\\d\\trailing. "},
    };
    for (const auto& c : cases) {
        // PrintToString quotes the wide path, so the blank that ends one of the rows shows in the
        // trace.
        SCOPED_TRACE(testing::Message() << "path " << testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(NormalisePath(c.path, current), c.expected);
    }
}

// The forty components add 10 * 11 + 30 * 12 characters to "C:", 472 in all, well past the 260 of
// MAX_PATH.
TEST(LongPath, LongPathsStayWhole) {
    std::wstring path = L"C:";
    for (int i = 0; i < 40; ++i) path += L"\\component" + std::to_wstring(i);
    ASSERT_GT(path.size(), 300u);
    // The input is already absolute and holds no dots or forward slashes, so the prefix is the
    // only change allowed.
    EXPECT_EQ(NormalisePath(path, L"C:\\"), L"\\\\?\\" + path);
}

}  // namespace
}  // namespace tessik::win32
