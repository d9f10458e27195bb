// The picker's start folder and the chosen folder's trimming.
#include <gtest/gtest.h>

#include "ui_logic/picker_paths.h"

namespace tessik {
namespace {

TEST(PickerPaths, NormaliseInitialFolder) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"C:\\data", "C:\\data"},
        {"C:\\data\\  ", "C:\\data"},           // spaces, then the backslash
        {"C:\\data\\\\", "C:\\data\\"},         // only one separator goes
        {"/home/user/", "/home/user"},
        {"C:\\", "C:"},                         // a drive root
        {"C:\\data \t\r\n\v\f", "C:\\data"},   // every kind of white space
        {"フォルダ\\", "フォルダ"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(NormaliseInitialFolder(c.in), c.out);
    }
}

TEST(PickerPaths, TrimChosenPath) {
    struct Case {
        const char* in;
        PathSyntax syntax;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\", PathSyntax::Windows, "C:"},
        {"C:\\Users\\me", PathSyntax::Windows, "C:\\Users\\me"},
        {"D:\\backup \t\\\\", PathSyntax::Windows, "D:\\backup"},
        {"\\\\server\\share\\", PathSyntax::Windows, "\\\\server\\share"},
        {"C:/odd/", PathSyntax::Windows, "C:/odd/"},  // a slash is no Windows separator here
        {"表\\", PathSyntax::Windows, "表"},           // UTF-8 has no trail byte that looks like "\"
        {"/home/me/", PathSyntax::Posix, "/home/me"},
        {"/", PathSyntax::Posix, "/"},                // the root stays the root
        {"//", PathSyntax::Posix, "/"},
        {"/data\\ ", PathSyntax::Posix, "/data"},
        {"", PathSyntax::Posix, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TrimChosenPath(c.in, c.syntax), c.out);
    }
}

}  // namespace
}  // namespace tessik
