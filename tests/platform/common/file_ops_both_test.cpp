// The attribute, folder, delete, link and rename calls, by path and relative
// to a folder, on both systems: a failure carries the kind the engine decides on, the system's
// own code for it, the operation's name and the path of the entry it failed
// on; a success carries nothing. Nothing a failed call touches changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/temp_tree.h"
#include "platform/common/platform_facts.h"
#include "platform/file_ops.h"
#include "platform/folder.h"

namespace tessik {
namespace {

// Runs the folder-relative and by-path calls from tables of lambdas and checks the SysStatus each
// returns. The fixture builds a file, a full folder and an empty one under "root" and opens "root"
// as the folder the relative calls start from. A row's lambda runs only when the loop reaches it,
// so the rows share one tree and act in table order. In the failure table that is harmless, since
// no row may change anything; in the success table later rows need what earlier ones left.
class FileOpsBoth : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.WriteFile("root/file", "file");
        m_tree.WriteFile("root/full/inner", "inner");
        m_tree.MakeDir("root/empty");
        // A fatal failure in SetUp makes the test body be skipped, so no row runs against a folder
        // that never opened.
        ASSERT_TRUE(m_root.OpenRoot(m_tree.Path("root")).ok());
    }
    // Expected paths come from the folder itself, so they carry the system's own separator.
    std::string PathIn(const std::string& name) const { return m_root.PathOf(name); }

    test::TempTree m_tree;
    CFolder m_root;
};

TEST_F(FileOpsBoth, FailuresCarryKindCodeOperationAndPath) {
    // Used only on names that do not exist, so these values are never applied to an entry.
    const FileAttributes plain{kAttrArchive, 0644};
    // Where a call takes two names, the path column says which one the failure blames. A rename
    // reports the entry to be moved, so "file" onto "empty" expects the path of "file"; a link
    // reports the place it was to be made, not its target.
    const struct {
        const char* what;
        std::function<SysStatus()> call;
        // Where the systems differ, OnThisSystem picks the first value on POSIX and the second on
        // Windows: the link rows expect Exists or Other on the one and Unsupported on the other.
        FailureKind kind;
        const char* operation;
        std::string path;
    } cases[] = {
        // Relative to a folder.
        {"folder made on a taken name", [&] { return CreateDirectory(m_root, "file"); }, FailureKind::Exists,
         "make folder", PathIn("file")},
        {"folder made under a name of two components", [&] { return CreateDirectory(m_root, JoinPath("a", "b")); },
         FailureKind::Other, "make folder", PathIn(JoinPath("a", "b"))},
        {"folder removed that holds an entry", [&] { return RemoveDirectory(m_root, "full"); },
         FailureKind::NotEmpty, "remove folder", PathIn("full")},
        {"folder removed that is a file", [&] { return RemoveDirectory(m_root, "file"); }, FailureKind::NotFolder,
         "remove folder", PathIn("file")},
        {"folder removed that is missing", [&] { return RemoveDirectory(m_root, "missing"); },
         FailureKind::NotFound, "remove folder", PathIn("missing")},
        {"file deleted that is a folder", [&] { return DeleteFile(m_root, "empty"); }, FailureKind::IsFolder,
         "delete", PathIn("empty")},
        {"file deleted that is missing", [&] { return DeleteFile(m_root, "missing"); }, FailureKind::NotFound,
         "delete", PathIn("missing")},
        {"attributes of nothing", [&] { return SetFileAttributes(m_root, "missing", plain); },
         FailureKind::NotFound, "set the attributes of", PathIn("missing")},
        {"rename of nothing", [&] { return RenameEntry(m_root, "missing", "x"); }, FailureKind::NotFound,
         "rename", PathIn("missing")},
        {"file renamed over a folder", [&] { return RenameEntry(m_root, "file", "empty"); },
         FailureKind::IsFolder, "rename", PathIn("file")},
        {"rename to a name of two components", [&] { return RenameEntry(m_root, "file", JoinPath("a", "b")); },
         FailureKind::Other, "rename", PathIn("file")},
        {"link made on a taken name", [&] { return CreateLink("target", m_root, "file"); },
         test::OnThisSystem(FailureKind::Exists, FailureKind::Unsupported), "make link", PathIn("file")},
        {"attributes read of nothing", [&] { return GetFileAttributes(m_root, "missing").status(); },
         FailureKind::NotFound, "read the attributes of", PathIn("missing")},
        {"link read that is a file", [&] { return ReadLink(m_root, "file").status(); },
         test::OnThisSystem(FailureKind::Other, FailureKind::Unsupported), "read the link", PathIn("file")},
        // By path.
        {"attributes read by path of nothing", [&] { return GetFileAttributes(m_tree.Path("root/missing")).status(); },
         FailureKind::NotFound, "read the attributes of", m_tree.Path("root/missing")},
        {"link read by path that is a file", [&] { return ReadLink(m_tree.Path("root/file")).status(); },
         test::OnThisSystem(FailureKind::Other, FailureKind::Unsupported), "read the link", m_tree.Path("root/file")},
        {"folder made by path on a taken name", [&] { return CreateDirectory(m_tree.Path("root/file")); },
         FailureKind::Exists, "make folder", m_tree.Path("root/file")},
        {"folder removed by path that holds an entry", [&] { return RemoveDirectory(m_tree.Path("root/full")); },
         FailureKind::NotEmpty, "remove folder", m_tree.Path("root/full")},
        {"file deleted by path that is missing", [&] { return DeleteFile(m_tree.Path("root/missing")); },
         FailureKind::NotFound, "delete", m_tree.Path("root/missing")},
        {"attributes by path of nothing", [&] { return SetFileAttributes(m_tree.Path("root/missing"), plain); },
         FailureKind::NotFound, "set the attributes of", m_tree.Path("root/missing")},
        {"link made by path on a taken name", [&] { return CreateLink("target", m_tree.Path("root/file")); },
         test::OnThisSystem(FailureKind::Exists, FailureKind::Unsupported), "make link", m_tree.Path("root/file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called once per row and kept, so that kind, code, operation and path are all read from
        // the same failure.
        const SysStatus status = c.call();
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.kind(), c.kind) << status;
        // The kind must also follow from the code alone. A failure found without asking the
        // system, such as a name of two components, therefore needs a code that classifies as
        // Other.
        EXPECT_EQ(ClassifyError(status.code()), c.kind) << status;
        EXPECT_EQ(status.operation(), c.operation);
        EXPECT_EQ(status.path(), c.path);
    }
    // Checked after all rows, so one wrong success anywhere shows here. "file" was the source of
    // two renames and the taken name of several rows, and "empty" was both deleted as a file and
    // renamed onto.
    EXPECT_EQ(m_tree.ReadFile("root/file"), "file");
    EXPECT_EQ(m_tree.ReadFile("root/full/inner"), "inner");
    EXPECT_TRUE(m_tree.Exists("root/empty"));
}

TEST_F(FileOpsBoth, SuccessesCarryNothing) {
    // The order of the rows matters: "made" is created, given attributes and removed, and "file"
    // becomes "renamed" before that name is deleted. Moving a row up would make it fail with a
    // missing entry.
    const struct {
        const char* what;
        std::function<SysStatus()> call;
    } cases[] = {
        {"folder made", [&] { return CreateDirectory(m_root, "made"); }},
        {"its attributes written", [&] { return SetFileAttributes(m_root, "made", {kAttrDirectory, 0755}); }},
        {"folder removed", [&] { return RemoveDirectory(m_root, "made"); }},
        {"file renamed", [&] { return RenameEntry(m_root, "file", "renamed"); }},
        {"file deleted", [&] { return DeleteFile(m_root, "renamed"); }},
        {"folder made by path", [&] { return CreateDirectory(m_tree.Path("root/by path")); }},
        {"folder removed by path", [&] { return RemoveDirectory(m_tree.Path("root/by path")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SysStatus status = c.call();
        EXPECT_TRUE(status.ok()) << status;
        // Success has code 0 and an empty path, so a status that kept the entry's path after a
        // good call would fail here.
        EXPECT_EQ(status.code(), 0);
        EXPECT_TRUE(status.path().empty());
    }
    // Both names must be gone: "file" through the rename, "made" through the removal.
    EXPECT_FALSE(m_tree.Exists("root/file"));
    EXPECT_FALSE(m_tree.Exists("root/made"));
}

}  // namespace
}  // namespace tessik
