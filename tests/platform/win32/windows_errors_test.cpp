// The layer's error codes are GetLastError()'s, and their texts the
// system's own, as UTF-8 without the line break Windows ends them with.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/last_error.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/win32/windows_api.h"

namespace tessik {
namespace {

// Provokes failures on a small tree and compares the codes the layer reports with the Windows
// constants, then looks at the texts for such codes. Some calls return a bool and leave the code
// to LastSystemError, others return a SysStatus that holds it; the table brings both to one int.
TEST(WindowsErrors, FailuresCarryTheSystemsCodes) {
    test::TempTree tree;
    tree.WriteFile("file", "x");
    tree.MakeDir("full");
    tree.WriteFile("full/x", "x");
    const struct {
        const char* what;
        // The calls run in the loop below, not while the table is built. LastSystemError is read
        // straight after the failed call, before another system call can replace the code.
        std::function<int()> call;  // the failure's code, 0 for success
        DWORD code;
    } cases[] = {
        {"missing file", [&] { FileStatus s; return GetFileStatus(tree.Path("missing"), s) ? 0 : LastSystemError(); },
         ERROR_FILE_NOT_FOUND},
        {"missing folder on the way",
         [&] { FileStatus s; return GetFileStatus(tree.Path("none/x"), s) ? 0 : LastSystemError(); },
         ERROR_PATH_NOT_FOUND},
        {"folder that exists", [&] { return CreateDirectory(tree.Path("full")).code(); }, ERROR_ALREADY_EXISTS},
        {"folder not empty", [&] { return RemoveDirectory(tree.Path("full")).code(); }, ERROR_DIR_NOT_EMPTY},
        {"links are not made", [&] { return CreateLink("x", tree.Path("link")).code(); }, ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), static_cast<int>(c.code));
    }
    // A failed write also has to name the path it failed on, not just the code.
    const SysStatus written = SetFileStatus(tree.Path("missing"), FileStatus{});
    EXPECT_EQ(written.code(), static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(written.path(), tree.Path("missing"));
}

TEST(WindowsErrors, TextsAreTheSystemsOwn) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    // FormatMessage ends its texts with "\r\n", so both characters are checked.
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_NE(text.find("not"), std::string::npos) << text;  // "cannot" or "not found", in English
    EXPECT_FALSE(SystemErrorText(ERROR_DISK_FULL).empty());
    // A code the system has no text for gives an empty string.
    EXPECT_EQ(SystemErrorText(-1), "");
}

}  // namespace
}  // namespace tessik
