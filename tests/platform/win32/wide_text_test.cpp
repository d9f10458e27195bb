// UTF-8 above the seam and UTF-16 below it: every name the system can hold
// comes back as the same name.
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

namespace tessik::win32 {
namespace {

// Checks the two conversions against fixed tables of names and bytes. Well-formed text and
// unpaired surrogates go both ways; ill-formed bytes go only to UTF-16, since a replacement
// character no longer tells which byte it stood for.
TEST(WideText, RoundTripsEveryKindOfName) {
    const struct {
        const char* what;
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {"ASCII", L"plain.txt", "plain.txt"},
        {"Japanese", L"\u65e5\u672c\u8a9e.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt"},
        {"emoji (a surrogate pair)", L"\U0001F600", "\xf0\x9f\x98\x80"},
        {"unpaired high surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)), "\xed\xa0\x80"},
        {"unpaired low surrogate", std::wstring(1, static_cast<wchar_t>(0xDC01)) + L"x", "\xed\xb0\x81x"},
        {"empty", L"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each direction is compared with the table, not with the other's output, so two errors
        // that cancel out still show.
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    }
}

// In these rows each bad byte gives its own U+FFFD: the two bytes of the cut sequence give two,
// the four beyond the range give four.
TEST(WideText, IllFormedBytesBecomeReplacementCharacters) {
    const struct {
        const char* what;
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"stray continuation byte", "a\x80" "b", L"a\uFFFDb"},
        {"cut short at the end", "a\xe6\x97", L"a\uFFFD\uFFFD"},
        {"overlong slash", "\xc0\xaf", L"\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideFromUtf8(c.bytes), c.wide);
    }
}

}  // namespace
}  // namespace tessik::win32
