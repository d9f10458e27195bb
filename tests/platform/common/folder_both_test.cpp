// Folder handles and the calls relative to them, on both systems: a tree is
// made, read, renamed and taken apart through handles alone, and each call
// that meets the wrong kind of entry fails with the kind the engine asks
// about.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/folder.h"
#include "platform/common/platform_facts.h"
#include "platform/security.h"

namespace tessik {
namespace {

// Exercises CFolder handles and the calls that take one plus a name of a single component, in a
// fixture whose root holds one file and one folder. The long test follows an entry's whole life:
// make a folder, open it, write a temporary file, stamp it, rename it into place, list it, and
// take everything down again. Handles must be let go before the folder they hold is removed. The
// other tests cover large listings, read-only entries, renames that must not replace, and the kind
// and path of each failure.
class FolderBoth : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.WriteFile("root/file", "file");
        m_tree.MakeDir("root/dir");
        ASSERT_TRUE(m_root.OpenRoot(m_tree.Path("root")).ok());
    }
    test::TempTree m_tree;
    CFolder m_root;
};

TEST_F(FolderBoth, TreeMadeReadRenamedAndRemovedThroughHandles) {
    ASSERT_TRUE(CreateDirectory(m_root, "made").ok());
    CFolder made;
    ASSERT_TRUE(made.OpenChild(m_root, "made").ok());
    EXPECT_EQ(made.Path(), JoinPath(m_tree.Path("root"), "made"));

    CFile out;
    ASSERT_TRUE(out.CreateNew(made, "new.tmp").ok());
    ASSERT_TRUE(out.Write("content", 7).ok());
    // Closed before the status is asked for by name, so that the size of 7 is that of a finished
    // file.
    ASSERT_TRUE(out.Close().ok());
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(made, "new.tmp", status));
    EXPECT_EQ(status.m_size, 7u);
    // Only the time is changed; the other fields go back just as they were read.
    status.m_mtime = 1'234'567'890;
    ASSERT_TRUE(SetFileStatus(made, "new.tmp", status).ok());

    // The rename replaces a file at the new name in one step.
    m_tree.WriteFile("root/made/final", "old");
    const SysStatus renamed = RenameEntry(made, "new.tmp", "final");
    ASSERT_TRUE(renamed.ok()) << renamed;
    EXPECT_EQ(m_tree.ReadFile("root/made/final"), "content");
    EXPECT_FALSE(m_tree.Exists("root/made/new.tmp"));
    // The stamp was set under the old name, so finding it here shows that the file itself moved
    // and that the replaced one left nothing of its own.
    ASSERT_TRUE(GetFileStatus(made, "final", status));
    EXPECT_EQ(status.m_mtime, 1'234'567'890);

    CFile in;
    ASSERT_TRUE(in.OpenRead(made, "final").ok());
    char buffer[16];
    // The buffer is larger than the file, so the read returns the 7 bytes there are, not the 16
    // asked for.
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 7u);
    EXPECT_TRUE(in.Close().ok());

    std::set<std::string> names;
    CFileFind find;
    bool more = find.FindFile(made);
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        names.insert(find.GetFileName());
        EXPECT_EQ(find.GetFilePath(), made.PathOf(find.GetFileName()));
        // With "final" as the one entry, length and time can be fixed numbers; the leftover
        // "new.tmp" or the replaced "old" would break them.
        EXPECT_EQ(find.GetLength(), 7u);
        EXPECT_EQ(find.GetLastWriteTime(), 1'234'567'890);
    }
    EXPECT_EQ(names, std::set<std::string>{"final"});
    find.Close();  // Windows removes no folder that a handle still lists

    // The folder's own status and attributes, through an empty name.
    ASSERT_TRUE(GetFileStatus(made, "", status));
    EXPECT_TRUE(status.IsDirectory());
    const auto attributes = GetFileAttributes(made, "");
    ASSERT_TRUE(attributes.ok());
    EXPECT_NE(attributes->word & kAttrDirectory, 0u);

    // Still holds "final", so the removal must be refused. The same call succeeds below once the
    // file is deleted and the handle closed.
    EXPECT_EQ(RemoveDirectory(m_root, "made").kind(), FailureKind::NotEmpty);
    ASSERT_TRUE(DeleteFile(made, "final").ok());
    // This handle has to go as well, for the same reason as the listing's above.
    made.Close();
    const SysStatus removed = RemoveDirectory(m_root, "made");
    ASSERT_TRUE(removed.ok()) << removed;
    EXPECT_FALSE(m_tree.Exists("root/made"));
}

TEST_F(FolderBoth, ListingThroughTheHandleSeesEveryEntryOfALargeFolder) {
    // More names than one read of the folder's entries holds (64 KiB on
    // Windows, a few hundred names of this length).
    std::set<std::string> made;
    // Names run from 41 to 44 characters, at least 82 bytes each in UTF-16. 1500 of them take over
    // 120,000 bytes for the names alone, well past one read of 65,536.
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "entry number " + std::to_string(i) + " with a name of some length";
        m_tree.WriteFile("root/many/" + name, "");
        made.insert(name);
    }
    CFolder many;
    ASSERT_TRUE(many.OpenChild(m_root, "many").ok());
    std::set<std::string> listed;
    CFileFind find;
    bool more = find.FindFile(many);
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        // A set swallows duplicates, so the comparison at the end would miss a name returned
        // twice, say where one read ends and the next begins. The result of insert catches it.
        EXPECT_TRUE(listed.insert(find.GetFileName()).second) << find.GetFileName();
    }
    EXPECT_TRUE(find.Status().ok()) << find.Status();
    EXPECT_EQ(listed, made);
}

TEST_F(FolderBoth, ReadOnlyFileIsDeletedAndReplacedAsOnPosix) {
    // On POSIX the right to delete or replace a name comes from the folder, not from the file's
    // own mode, so 0444 is no obstacle. Windows refuses both for a read-only file unless the call
    // deals with the attribute, and the test asks for the POSIX outcome there too.
    m_tree.WriteFile("root/locked", "old", 0444);
    m_tree.WriteFile("root/locked2", "old", 0444);
    m_tree.WriteFile("root/new", "new");
    const SysStatus deleted = DeleteFile(m_root, "locked");
    EXPECT_TRUE(deleted.ok()) << deleted;
    EXPECT_FALSE(m_tree.Exists("root/locked"));
    const SysStatus renamed = RenameEntry(m_root, "new", "locked2");
    EXPECT_TRUE(renamed.ok()) << renamed;
    EXPECT_EQ(m_tree.ReadFile("root/locked2"), "new");
}

// The rename that keeps a taken name: whatever holds the name (a file, a
// read-only one, a folder, an empty one) stays as it was, and so does the
// entry that was to be renamed; a free name takes it.
TEST_F(FolderBoth, RenameIfFreeNeverReplacesWhatHoldsTheName) {
    m_tree.WriteFile("root/new", "new");
    m_tree.WriteFile("root/locked", "locked", 0444);
    m_tree.WriteFile("root/dir/kept", "kept");
    m_tree.MakeDir("root/empty");
    for (const char* taken : {"file", "locked", "dir", "empty"}) {
        SCOPED_TRACE(taken);
        // All four rows try to move the same "new", so one that moved it wrongly would make the
        // next row fail with a missing source.
        const SysStatus renamed = RenameEntryIfFree(m_root, "new", taken);
        EXPECT_EQ(renamed.kind(), FailureKind::Exists) << renamed;
        // The failure names the taken target here, whereas a plain rename reports its source.
        EXPECT_EQ(renamed.path(), m_root.PathOf(taken));
    }
    EXPECT_EQ(m_tree.ReadFile("root/new"), "new");
    EXPECT_EQ(m_tree.ReadFile("root/file"), "file");
    EXPECT_EQ(m_tree.ReadFile("root/locked"), "locked");
    EXPECT_EQ(m_tree.ReadFile("root/dir/kept"), "kept");
    EXPECT_TRUE(m_tree.Exists("root/empty"));

    const SysStatus renamed = RenameEntryIfFree(m_root, "new", "free");
    EXPECT_TRUE(renamed.ok()) << renamed;
    EXPECT_EQ(m_tree.ReadFile("root/free"), "new");
    EXPECT_FALSE(m_tree.Exists("root/new"));
    // The target name is free, so the missing source alone decides the kind.
    EXPECT_EQ(RenameEntryIfFree(m_root, "missing", "other").kind(), FailureKind::NotFound);
    // "dir" exists and "x" in it is free, yet the target is refused because it has two components;
    // a rename reaches only names directly in the folder.
    EXPECT_FALSE(RenameEntryIfFree(m_root, "free", JoinPath("dir", "x")).ok());
    EXPECT_EQ(m_tree.ReadFile("root/free"), "new");
}

TEST_F(FolderBoth, CallsMeetingTheWrongEntryFailWithItsKind) {
    CFolder folder;
    // The calls that say only whether they failed leave the reason behind.
    auto reasonOf = [](bool done) { return done ? FailureKind::None : LastFailure(); };
    // The call passed to reasonOf has finished before reasonOf starts, and LastFailure is read
    // right after it, before another call can put its own reason there.
    const struct {
        const char* what;
        std::function<FailureKind()> call;  // the failure's kind, None for success
        FailureKind kind;
    } cases[] = {
        {"child that is missing", [&] { return folder.OpenChild(m_root, "missing").kind(); }, FailureKind::NotFound},
        {"child that is a file", [&] { return folder.OpenChild(m_root, "file").kind(); }, FailureKind::NotFolder},
        {"new folder on a taken name", [&] { return CreateDirectory(m_root, "dir").kind(); }, FailureKind::Exists},
        {"status of nothing", [&] { FileStatus s; return reasonOf(GetFileStatus(m_root, "missing", s)); },
         FailureKind::NotFound},
        {"folder removed that is a file", [&] { return RemoveDirectory(m_root, "file").kind(); }, FailureKind::NotFolder},
        {"rename of nothing", [&] { return RenameEntry(m_root, "missing", "x").kind(); }, FailureKind::NotFound},
        {"file renamed over a folder", [&] { return RenameEntry(m_root, "file", "dir").kind(); }, FailureKind::IsFolder},
        {"root that is a file", [&] { return folder.OpenRoot(m_tree.Path("root/file")).kind(); },
         FailureKind::NotFolder},
        {"root that is missing", [&] { return folder.OpenRoot(m_tree.Path("none")).kind(); }, FailureKind::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.kind);
    }
    // No row may have changed the tree, above all not the rename of "file" onto "dir".
    EXPECT_TRUE(m_tree.Exists("root/file"));
    EXPECT_TRUE(m_tree.Exists("root/dir"));
}

TEST_F(FolderBoth, OpensFailWithTheKindAndThePathOfTheFolderToOpen) {
    m_tree.MakeDir("root/dir/inner");
    CFolder dir;
    ASSERT_TRUE(dir.OpenChild(m_root, "dir").ok());
    const std::string rootPath = m_tree.Path("root");
    const struct {
        const char* what;
        // The folder to open is a parameter, so each row gets a fresh one that was never open;
        // only then does the closed check after a failure say something about the failed open.
        std::function<SysStatus(CFolder&)> open;
        FailureKind kind;
        // OpenBeneath reports the full path it was asked for, even when it stops earlier: with
        // "file" and "inner" the walk fails at "file", but the path expected ends in "inner".
        std::string path;
    } cases[] = {
        {"root missing", [&](CFolder& f) { return f.OpenRoot(m_tree.Path("none")); }, FailureKind::NotFound,
         m_tree.Path("none")},
        {"root that is a file", [&](CFolder& f) { return f.OpenRoot(m_tree.Path("root/file")); },
         FailureKind::NotFolder, m_tree.Path("root/file")},
        {"child missing", [&](CFolder& f) { return f.OpenChild(m_root, "missing"); }, FailureKind::NotFound,
         m_root.PathOf("missing")},
        {"child that is a file", [&](CFolder& f) { return f.OpenChild(m_root, "file"); }, FailureKind::NotFolder,
         m_root.PathOf("file")},
        {"child without a name", [&](CFolder& f) { return f.OpenChild(m_root, ""); }, FailureKind::Other,
         m_root.PathOf("")},
        {"beneath, missing at the second level", [&](CFolder& f) { return f.OpenBeneath(m_root, {"dir", "none"}); },
         FailureKind::NotFound, JoinPath(JoinPath(rootPath, "dir"), "none")},
        {"beneath, a file on the way", [&](CFolder& f) { return f.OpenBeneath(m_root, {"file", "inner"}); },
         FailureKind::NotFolder, JoinPath(JoinPath(rootPath, "file"), "inner")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFolder folder;
        const SysStatus opened = c.open(folder);
        EXPECT_EQ(opened.kind(), c.kind) << opened;
        // The kind and the system code must agree here too, also for the empty name, which has to
        // carry a code that classifies as Other.
        EXPECT_EQ(ClassifyError(opened.code()), c.kind) << opened;
        EXPECT_EQ(opened.operation(), "open");
        EXPECT_EQ(opened.path(), c.path);
        EXPECT_FALSE(folder.IsOpen());
    }

    // A step down that fails leaves the folder where it was; one that
    // succeeds carries nothing.
    const SysStatus down = dir.OpenChild(dir, "none");
    // Parent and receiver are one object, so the child has to be opened before the old handle is
    // given up; otherwise a failure would leave nothing to return to.
    EXPECT_EQ(down.kind(), FailureKind::NotFound);
    EXPECT_EQ(dir.Path(), m_root.PathOf("dir"));
    EXPECT_TRUE(dir.IsOpen());
    const SysStatus inner = dir.OpenChild(dir, "inner");
    EXPECT_TRUE(inner.ok()) << inner;
    EXPECT_TRUE(inner.path().empty());
    // A second object on the same folder reports the same path, although it was given no name to
    // open.
    CFolder same;
    EXPECT_TRUE(same.OpenSame(dir).ok());
    EXPECT_EQ(same.Path(), dir.Path());
}

TEST_F(FolderBoth, NamesThatAreNoSingleComponentAreRefused) {
    // The root's "." and ".." do exist, so a lookup that merely passed them on would succeed.
    // "dir/file" is tried with a forward slash on both systems, and JoinPath adds the form with
    // the system's own separator.
    for (const std::string& name : {std::string(".."), std::string("."), std::string("dir/file"),
                                    JoinPath("dir", "file")}) {
        SCOPED_TRACE(name);
        FileStatus status;
        EXPECT_FALSE(GetFileStatus(m_root, name, status));
        CFolder child;
        EXPECT_FALSE(child.OpenChild(m_root, name).ok());
        // The check is also asked directly, so that it and the calls cannot drift apart on what
        // counts as one component.
        EXPECT_FALSE(IsSingleComponent(name));
    }
    // Spaces and dots inside a name are fine; without this line a check that refused everything
    // would pass.
    EXPECT_TRUE(IsSingleComponent("plain name.txt"));
}

TEST_F(FolderBoth, SecurityPartsThroughTheHandle) {
    std::uint32_t needed = 0;
    unsigned char small[20];
    const SysStatus read = GetFileSecurity(m_root, "file", SecurityPart::Owner, small, sizeof small, &needed);
    // Copied whatever the first call returned: if 20 bytes were enough, the vector already holds
    // the owner and the second read is skipped.
    std::vector<unsigned char> buffer(small, small + sizeof small);
    if (!read.ok()) {
        // A buffer that is too small is the one failure allowed here, because it is the one that
        // makes the size in needed usable for the second try.
        ASSERT_EQ(read.code(), kErrorInsufficientBuffer) << read;
        buffer.resize(needed);
        ASSERT_TRUE(GetFileSecurity(m_root, "file", SecurityPart::Owner, buffer.data(), needed, &needed).ok());
    }
    // The owner read from the file goes to the folder beside it unchanged, so what the read
    // returns must be accepted by the write as it stands.
    const SysStatus written = SetFileSecurity(m_root, "dir", SecurityPart::Owner, buffer.data());
    EXPECT_TRUE(written.ok()) << written;
}

}  // namespace
}  // namespace tessik
