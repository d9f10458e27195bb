// Paths as text: the last component and the folder that holds a path.
#include <string_view>

#include <gtest/gtest.h>

#include "platform/file_ops.h"

namespace tessik {
namespace {

TEST(PathTextTest, BaseNameAndParentFolder) {
    struct Case {
        const char* path;
        const char* base;
        const char* parent;
    };
    constexpr Case kCases[] = {
        {"/home/user/backup", "backup", "/home/user"},
        {"/home/user/backup/", "backup", "/home/user"},   // trailing separators go first
        {"/home//user", "user", "/home"},                 // separators in a row count once
        {"/backup", "backup", "/"},
        {"/", "/", "/"},                                  // the root holds itself
        {"backup", "backup", "."},                        // a bare name lies in the current folder
        {"bk/", "bk", "."},
        {"a/b", "b", "a"},
        {".hidden", ".hidden", "."},
        {"gone-\xFF\xFE/x", "x", "gone-\xFF\xFE"},        // bytes as they are
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(BaseName(c.path), std::string_view(c.base));
        EXPECT_EQ(ParentFolder(c.path), std::string_view(c.parent));
    }
}

}  // namespace
}  // namespace tessik
