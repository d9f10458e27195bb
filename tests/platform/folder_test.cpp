// Folder handles and the calls relative to them: what each call meets when a
// link, a file, a FIFO or nothing stands at the name, that no call reaches
// outside the folder it holds whatever is swapped in meanwhile, and that
// paths far beyond the system's path limit work below a handle.
#include "platform/folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/security.h"

namespace tessik {
namespace {

using test::TempTree;

// Gives a kind as text, so that a failed EXPECT_STREQ prints both names instead of two bare
// numbers. The switch has no default label, which lets a compiler that checks enum switches report
// an enumerator without a case.
const char* KindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::None: return "None";
        case FailureKind::NotFound: return "NotFound";
        case FailureKind::NotFolder: return "NotFolder";
        case FailureKind::FoundLink: return "FoundLink";
        case FailureKind::IsFolder: return "IsFolder";
        case FailureKind::NoPermission: return "NoPermission";
        case FailureKind::NoSpace: return "NoSpace";
        case FailureKind::Exists: return "Exists";
        case FailureKind::NotEmpty: return "NotEmpty";
        case FailureKind::ReadOnlyVolume: return "ReadOnlyVolume";
        case FailureKind::NameTooLong: return "NameTooLong";
        case FailureKind::Unsupported: return "Unsupported";
        case FailureKind::Unreachable: return "Unreachable";
        case FailureKind::Other: return "Other";
    }
    // Reached only for a value without a case above. Two such values would both read "?" and
    // compare equal in the tests, so a new kind needs its own case here.
    return "?";
}

// A folder tree with one entry of every kind, and an outside folder that a
// link in it points to.
class FolderTest : public ::testing::Test {
protected:
    // The order matters at the end: the handle and the snapshot come after the whole tree is
    // built. A failed ASSERT here keeps gtest from running the test body, so the tests can rely on
    // m_in being open.
    void SetUp() override {
        m_tree.MakeDir("in/dir");
        m_tree.WriteFile("in/dir/kept", "kept");
        m_tree.WriteFile("in/file", "file", 0644);
        m_tree.MakeFifo("in/fifo");
        m_tree.MakeDir("outside");
        m_tree.WriteFile("outside/secret", "secret", 0600);
        // Both links name their targets by the tree's full path, and both targets lie outside
        // "in", the folder that m_in holds. A call that followed either one would therefore leave
        // the held folder and show up in the snapshot of "outside".
        m_tree.MakeLink(m_tree.Path("outside"), "in/dirlink");
        m_tree.MakeLink(m_tree.Path("outside/secret"), "in/filelink");
        ASSERT_TRUE(m_in.OpenRoot(m_tree.Path("in")).ok());
        // Taken after the last write to "outside", so a later difference can only come from the
        // calls under test.
        m_outsideBefore = Snapshot("outside");
    }

    // Names, modes and contents of what lies in `relative`, for "nothing
    // changed there".
    std::string Snapshot(const std::string& relative) const {
        std::string out;
        CFileFind find;
        // FindFile tells whether there is a first entry, and each FindNextFile steps onto an entry
        // and tells whether another follows. The entry is therefore read after the step even when
        // the step returned false; testing the result first would lose the last name.
        bool more = find.FindFile(m_tree.Path(relative));
        std::vector<std::string> names;
        while (more) {
            more = find.FindNextFile();
            if (!find.IsDots()) names.push_back(find.GetFileName());
        }
        // A folder is listed in no fixed order, and two snapshots are compared as plain text.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = m_tree.Path(relative + "/" + name);
            // The status is that of the entry itself, so a link put into the folder would appear
            // as a link and not as its target.
            const struct stat st = test::Lstat(path);
            // The owner and the modification time in whole seconds are recorded too. The access
            // time is left out, because reading the contents for one snapshot could change it for
            // the next. Only regular files are read: opening a FIFO could wait for a writer.
            out += name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                   std::to_string(st.st_mtim.tv_sec) + " " +
                   (S_ISREG(st.st_mode) ? m_tree.ReadFile(relative + "/" + name) : "") + "\n";
        }
        return out;
    }

    // Declared before the handle into it, so on destruction m_in goes first and the tree after it.
    TempTree m_tree;
    CFolder m_in;
    std::string m_outsideBefore;
};

// OpenChild takes exactly one name below the parent. The table separates names that are refused
// for what stands there from names that are refused for their form.
TEST_F(FolderTest, OpenChildEntersOnlyARealFolder) {
    struct Case {
        const char* name;
        bool opens;
        FailureKind kind;
    };
    // The last four names get Other whatever exists on disk: "." and ".." are real folders and
    // "dir/kept" is a real file, yet none of them is a plain single component. Were "dir/kept"
    // looked up, it would give NotFolder like "file" does.
    const Case cases[] = {
        {"dir", true, FailureKind::None},
        {"dirlink", false, FailureKind::FoundLink},
        {"file", false, FailureKind::NotFolder},
        {"fifo", false, FailureKind::NotFolder},  // refused without waiting for a writer
        {"missing", false, FailureKind::NotFound},
        {"", false, FailureKind::Other},
        {".", false, FailureKind::Other},
        {"..", false, FailureKind::Other},
        {"dir/kept", false, FailureKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolder child;
        const SysStatus opened = child.OpenChild(m_in, c.name);
        EXPECT_EQ(opened.ok(), c.opens);
        EXPECT_STREQ(KindName(opened.kind()), KindName(c.kind));
        // A handle that failed to open must also say so itself, not only through the returned
        // status.
        EXPECT_EQ(child.IsOpen(), c.opens);
        if (c.opens) {
            // The child's path is the parent's path, a slash and the name, put together as text.
            EXPECT_EQ(child.Path(), m_tree.Path("in/") + c.name);
        } else {
            // A refusal carries the full path and the operation even when the name was rejected
            // for its form, so a message can be built from the status alone.
            EXPECT_EQ(opened.path(), m_in.PathOf(c.name));
            EXPECT_EQ(opened.operation(), "open");
        }
    }
}

TEST_F(FolderTest, RootFollowsTheUsersLinkButFailsPlainly) {
    CFolder root;
    EXPECT_TRUE(root.OpenRoot(m_tree.Path("in/dirlink")).ok());  // the user named it: followed
    FileStatus status;
    // "secret" exists only in "outside", so finding it proves that the handle stands at the link's
    // target.
    EXPECT_TRUE(GetFileStatus(root, "secret", status));
    // The same object is used again while it still holds a folder, and each failure must come back
    // with its own kind. Unlike OpenChild, OpenRoot takes a whole path, so "in/file" is looked up
    // and found to be no folder.
    EXPECT_STREQ(KindName(root.OpenRoot(m_tree.Path("in/file")).kind()), KindName(FailureKind::NotFolder));
    EXPECT_STREQ(KindName(root.OpenRoot(m_tree.Path("nothing")).kind()), KindName(FailureKind::NotFound));
}

TEST_F(FolderTest, StepsDownIntoItsOwnChild) {
    CFolder folder;
    ASSERT_TRUE(folder.OpenRoot(m_tree.Path("in")).ok());
    // The object is parent and result at once, so the parent's handle must stay usable until the
    // child is open and may be replaced only then.
    ASSERT_TRUE(folder.OpenChild(folder, "dir").ok());
    EXPECT_EQ(folder.Path(), m_tree.Path("in/dir"));
    FileStatus status;
    EXPECT_TRUE(GetFileStatus(folder, "kept", status));
    EXPECT_FALSE(folder.OpenChild(folder, "missing").ok());
    EXPECT_TRUE(folder.IsOpen());  // a failed step leaves it where it was
    // Finding "kept" again shows that the old handle still works, which IsOpen alone would not
    // prove.
    EXPECT_TRUE(GetFileStatus(folder, "kept", status));
}

// Every relative call given the name of a link: it works on the link itself
// or fails, and what the link points to stays as it was.
TEST_F(FolderTest, NoCallFollowsALinkAtTheName) {
    // The flag succeeds tells the two acceptable outcomes apart: true where the link itself can
    // take the change, false where the call has to refuse.
    struct Case {
        const char* what;
        const char* name;
        std::function<bool(const CFolder&, const std::string&)> call;
        bool succeeds;
    };
    // These values differ from those of "outside/secret", which was just made with mode 0600. If a
    // write went through the link, the snapshot would show the changed time or mode.
    FileStatus old;
    old.m_mtime = old.m_atime = old.m_ctime = 1000000000;
    old.m_mode = 0777;
    old.m_attribute = kAttrArchive;
    const Case cases[] = {
        {"status write", "filelink",
         [&](const CFolder& f, const std::string& n) { return SetFileStatus(f, n, old).ok(); },
         true},
        {"attribute write", "filelink",
         [](const CFolder& f, const std::string& n) { return SetFileAttributes(f, n, {kAttrArchive, 0777}).ok(); },
         true},
        {"open for reading", "filelink",
         [](const CFolder& f, const std::string& n) {
             CFile file;
             return file.OpenRead(f, n).ok();
         },
         false},
        {"create new", "filelink",
         [](const CFolder& f, const std::string& n) {
             // Creating anew must count the link as a taken name, whatever it points to.
             CFile file;
             return file.CreateNew(f, n).ok();
         },
         false},
        {"make folder", "dirlink", [](const CFolder& f, const std::string& n) { return CreateDirectory(f, n).ok(); },
         false},
        {"remove folder", "dirlink", [](const CFolder& f, const std::string& n) { return RemoveDirectory(f, n).ok(); },
         false},
        {"make link", "dirlink", [](const CFolder& f, const std::string& n) { return CreateLink("x", f, n).ok(); },
         false},
        {"access list write", "filelink",
         [&](const CFolder& f, const std::string& n) {
             // The access list comes from the regular file "file", so the link is met only by the
             // write. Linux keeps no access list for a symbolic link, hence the expected failure.
             std::vector<unsigned char> blob(4096);
             std::uint32_t needed = 0;
             if (!GetFileSecurity(f, "file", SecurityPart::Discretionary, blob.data(), 4096, &needed).ok())
                 return false;
             return SetFileSecurity(f, n, SecurityPart::Discretionary, blob.data()).ok();
         },
         false},
        {"owner write", "filelink",
         [&](const CFolder& f, const std::string& n) {
             // A link does have an owner of its own, so this write succeeds. "file" and the link
             // were made by the same user, so the owner stays the same and no root rights are
             // needed.
             std::vector<unsigned char> blob(64);
             std::uint32_t needed = 0;
             if (!GetFileSecurity(f, "file", SecurityPart::Owner, blob.data(), 64, &needed).ok()) return false;
             return SetFileSecurity(f, n, SecurityPart::Owner, blob.data()).ok();
         },
         true},
    };
    // The cases share one tree, so each must leave its link in place for the next. That is checked
    // after every call, together with the untouched outside folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(m_in, c.name), c.succeeds);
        EXPECT_EQ(Snapshot("outside"), m_outsideBefore);
        EXPECT_TRUE(S_ISLNK(test::Lstat(m_tree.Path("in/") + c.name).st_mode));
    }
    // The status write gave the link itself the time.
    EXPECT_EQ(test::Lstat(m_tree.Path("in/filelink")).st_mtim.tv_sec, 1000000000);

    // Deleting and renaming over a link take the link alone.
    EXPECT_TRUE(DeleteFile(m_in, "filelink").ok());
    // Rename replaces the entry at the new name without following it. "dirlink" turns from a link
    // to a folder into the regular file with the text "file", and nothing arrives in "outside".
    // This has to come after the loop, whose cases need the link.
    EXPECT_TRUE(RenameEntry(m_in, "file", "dirlink").ok());
    EXPECT_EQ(m_tree.ReadFile("in/dirlink"), "file");
    EXPECT_EQ(Snapshot("outside"), m_outsideBefore);
}

// A folder handle stays with the folder it opened: replacing that folder by
// a link to somewhere else sends nothing there.
TEST_F(FolderTest, HandleStaysWithItsFolderWhenALinkIsSwappedIn) {
    // The handle is opened before the swap; the calls below use only this handle and never the
    // path "in/dir".
    CFolder dir;
    ASSERT_TRUE(dir.OpenChild(m_in, "dir").ok());
    // Renaming moves the folder and leaves the open handle attached to it. From here "in/moved" is
    // the held folder, and "in/dir" becomes a link to "outside".
    ASSERT_EQ(::rename(m_tree.Path("in/dir").c_str(), m_tree.Path("in/moved").c_str()), 0);
    ASSERT_EQ(::symlink(m_tree.Path("outside").c_str(), m_tree.Path("in/dir").c_str()), 0);

    CFile file;
    ASSERT_TRUE(file.CreateNew(dir, "new").ok());
    ASSERT_TRUE(file.Write("n", 1).ok());
    ASSERT_TRUE(file.Close().ok());
    EXPECT_TRUE(CreateDirectory(dir, "sub").ok());
    // "kept" lies only in the moved folder, so a successful delete shows where the handle leads.
    EXPECT_TRUE(DeleteFile(dir, "kept").ok());
    CFileFind find;
    // Listing goes through the handle as well: looked up by path, it would show "secret" instead
    // of the two new names.
    bool more = find.FindFile(dir);
    std::vector<std::string> names;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) names.push_back(find.GetFileName());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new", "sub"}));
    EXPECT_TRUE(m_tree.Exists("in/moved/new"));
    EXPECT_EQ(Snapshot("outside"), m_outsideBefore);

    // Opened again by name, the swapped-in link is refused.
    CFolder again;
    EXPECT_STREQ(KindName(again.OpenChild(m_in, "dir").kind()), KindName(FailureKind::FoundLink));
}

// What the engine tells apart, each from a real failure.
TEST_F(FolderTest, FailuresAreClassified) {
    // Each call is meant to fail and so leaves the tree as it was, which makes the cases
    // independent of their order.
    struct Case {
        const char* what;
        std::function<FailureKind()> call;  // the failure's kind, None for success
        FailureKind kind;
    };
    CFolder& in = m_in;
    // The calls that say only whether they failed leave the reason behind.
    auto reasonOf = [](bool done) { return done ? FailureKind::None : LastFailure(); };
    // LastFailure is read straight after the failing call, before another call can replace the
    // error. The long name has 300 bytes where Linux allows 255 for one component. A folder in the
    // way gives IsFolder both for a delete and for a rename over it.
    const Case cases[] = {
        {"status of nothing", [&] { FileStatus s; return reasonOf(GetFileStatus(in, "missing", s)); }, FailureKind::NotFound},
        {"make a taken name", [&] { return CreateDirectory(in, "file").kind(); }, FailureKind::Exists},
        {"remove a full folder", [&] { return RemoveDirectory(in, "dir").kind(); }, FailureKind::NotEmpty},
        {"remove a file as a folder", [&] { return RemoveDirectory(in, "file").kind(); }, FailureKind::NotFolder},
        {"delete a folder as a file", [&] { return DeleteFile(in, "dir").kind(); }, FailureKind::IsFolder},
        {"rename a file over a folder", [&] { return RenameEntry(in, "file", "dir").kind(); }, FailureKind::IsFolder},
        {"name too long", [&] { return CreateDirectory(in, std::string(300, 'n')).kind(); }, FailureKind::NameTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(KindName(c.call()), KindName(c.kind));
    }
    // Code 0 means success and must map to None. The NoSpace line goes from kind to code and back,
    // which tests that failure without filling a disk.
    EXPECT_EQ(ClassifyError(0), FailureKind::None);
    EXPECT_EQ(ClassifyError(SystemCodeFor(FailureKind::NoSpace)), FailureKind::NoSpace);
    // Only checked for being non-empty, since the wording of system messages depends on the system
    // and its language.
    EXPECT_FALSE(SystemErrorText(SystemCodeFor(FailureKind::NoSpace)).empty());
}

TEST_F(FolderTest, FileCallsInAFolderFailWithTheirKind) {
    // Each call uses a temporary CFile that is gone before the result is examined, so the returned
    // status has to hold its kind and path by itself. Opening a folder for reading gives Other
    // here, while deleting one as a file gives IsFolder.
    const struct {
        const char* what;
        std::function<SysStatus()> call;
        FailureKind kind;
        std::string path;
    } cases[] = {
        {"create over a file", [&] { return CFile().CreateNew(m_in, "file"); }, FailureKind::Exists,
         m_in.PathOf("file")},
        {"read a folder", [&] { return CFile().OpenRead(m_in, "dir"); }, FailureKind::Other, m_in.PathOf("dir")},
        {"read a link", [&] { return CFile().OpenRead(m_in, "filelink"); }, FailureKind::FoundLink,
         m_in.PathOf("filelink")},
        {"read a name that is no component", [&] { return CFile().OpenRead(m_in, "dir/x"); }, FailureKind::Other,
         m_in.PathOf("dir/x")},
        {"status write of nothing",
         [&] {
             FileStatus status;
             status.m_mtime = 1'000'000'000;
             return SetFileStatus(m_in, "missing", status);
         },
         FailureKind::NotFound, m_in.PathOf("missing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SysStatus failure = c.call();
        EXPECT_STREQ(KindName(failure.kind()), KindName(c.kind)) << failure;
        // The path is the folder's path joined with the name as given, even for "dir/x", which is
        // refused as no single component.
        EXPECT_EQ(failure.path(), c.path);
    }
}

TEST_F(FolderTest, RenameReplacesAFileInOneStep) {
    CFile temp;
    // The temporary file lies in the same folder as its target, because a rename is a single step
    // only within one file system.
    ASSERT_TRUE(temp.CreateNew(m_in, ".new").ok());
    ASSERT_TRUE(temp.Write("new", 3).ok());
    // Closed before the rename, so the name "file" never stands for contents still being written.
    ASSERT_TRUE(temp.Close().ok());
    EXPECT_TRUE(RenameEntry(m_in, ".new", "file").ok());
    EXPECT_EQ(m_tree.ReadFile("in/file"), "new");
    EXPECT_FALSE(m_tree.Exists("in/.new"));
    // SetUp gave "file" the mode 0644. Finding 0600 shows that the new file took over the name,
    // and that the old file was not merely overwritten.
    EXPECT_EQ(test::ModeOf(m_tree.Path("in/file")), 0600u);  // a new file is its owner's alone
}

// The folder forms of the security calls carry every part a path form does,
// to a file and to the folder itself.
TEST_F(FolderTest, SecurityPartsTravelThroughHandles) {
    // Mode 02751 is the setgid bit with rwxr-x--x. It is unlikely to be the mode of either target
    // already, so finding it there means that it was carried over.
    ASSERT_EQ(::chmod(m_tree.Path("in/file").c_str(), 02751), 0);
    CFolder dir;
    ASSERT_TRUE(dir.OpenChild(m_in, "dir").ok());
    // The empty name stands for the folder that the handle holds.
    for (const char* target : {"kept", ""}) {
        SCOPED_TRACE(*target != 0 ? target : "the folder itself");
        // The access part comes last on purpose: on Linux a change of owner or group can clear the
        // setgid bit, and the mode written afterwards puts it back.
        for (const SecurityPart part : {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary}) {
            std::vector<unsigned char> blob(4096);
            std::uint32_t needed = 0;
            ASSERT_TRUE(GetFileSecurity(m_in, "file", part, blob.data(), 4096, &needed).ok());
            const SysStatus written = SetFileSecurity(dir, target, part, blob.data());
            EXPECT_TRUE(written.ok()) << written;
        }
        EXPECT_EQ(test::ModeOf(*target != 0 ? m_tree.Path("in/dir/kept") : m_tree.Path("in/dir")), 02751u);
    }
}

// The folder's own status and attributes, through the empty name.
TEST_F(FolderTest, EmptyNameIsTheFolderItself) {
    CFolder dir;
    ASSERT_TRUE(dir.OpenChild(m_in, "dir").ok());
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(dir, "", status));
    EXPECT_EQ(status.m_kind, EntryKind::Directory);
    // The attribute write changes the mode at once, which the next line checks before the status
    // write sets another one.
    EXPECT_TRUE(SetFileAttributes(dir, "", {kAttrDirectory, 0700}).ok());
    EXPECT_EQ(test::ModeOf(m_tree.Path("in/dir")), 0700u);
    // The status read above is reused with two fields changed. Its mode was read before the change
    // to 0700, so 0750 is set explicitly and differs from what the folder has now.
    status.m_mtime = 1200000000;
    status.m_mode = 0750;
    ASSERT_TRUE(SetFileStatus(dir, "", status).ok());
    EXPECT_EQ(test::Lstat(m_tree.Path("in/dir")).st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(test::ModeOf(m_tree.Path("in/dir")), 0750u);
}

// A chain of folders whose path is several times the system's limit: made,
// filled, listed, read and removed through handles alone.
TEST_F(FolderTest, PathsBeyondTheSystemLimitWorkBelowAHandle) {
    // 200 bytes stay below the limit of 255 for one component, so only the length of the whole
    // path is put to the test.
    const std::string name(200, 'd');
    // With Linux's PATH_MAX of 4096 this is 4096 / 200 = 20, times 3 = 60 levels. Each level adds
    // 201 bytes with its slash, about 12060 in all.
    const int depth = PATH_MAX / 200 * 3;
    // Every level's handle stays open, 61 with the root, because the way back up needs each parent
    // and no path that long could reopen it.
    std::vector<CFolder> chain(1);
    ASSERT_TRUE(chain[0].OpenRoot(m_tree.Path("in")).ok());
    for (int i = 0; i < depth; ++i) {
        ASSERT_TRUE(CreateDirectory(chain.back(), name).ok()) << i;
        // The child is opened into its own object and moved in afterwards: push_back may move the
        // vector's elements, so the parent must not be in use at that moment.
        CFolder next;
        ASSERT_TRUE(next.OpenChild(chain.back(), name).ok()) << i;
        chain.push_back(std::move(next));
    }
    // This reference is valid only until the chain is shortened below; its last use is the
    // deletion of "f".
    CFolder& deepest = chain.back();
    // With a PATH_MAX of 4096 the bound is 11288, just under the 12060 bytes added, so the test
    // cannot pass with a chain that is too short.
    ASSERT_GT(deepest.Path().size(), 3u * PATH_MAX - 1000);
    CFile out;
    ASSERT_TRUE(out.CreateNew(deepest, "f").ok());
    ASSERT_TRUE(out.Write("deep", 4).ok());
    ASSERT_TRUE(out.Close().ok());
    CFile in;
    ASSERT_TRUE(in.OpenRead(deepest, "f").ok());
    char buffer[8] = {};
    // Eight bytes are asked for and four come back, because the file ends there.
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 4u);
    CFileFind find;
    ASSERT_TRUE(find.FindFile(deepest));
    bool sawFile = false;
    for (bool more = true; more;) {
        more = find.FindNextFile();
        if (find.GetFileName() == "f") {
            sawFile = true;
            EXPECT_EQ(find.GetLength(), 4u);
            // The long path is only joined as text; no system call could take it.
            EXPECT_EQ(find.GetFilePath(), deepest.Path() + "/f");
        }
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(DeleteFile(deepest, "f").ok());
    // Each round first drops the handle of the folder to be removed, then removes that folder
    // through its parent, now the last in the chain. Round 60 empties level 59, and round 1 leaves
    // only "in". Going upwards is needed because only an empty folder can be removed.
    for (int i = depth; i > 0; --i) {
        chain.pop_back();
        EXPECT_TRUE(RemoveDirectory(chain.back(), name).ok()) << i;
    }
}

}  // namespace
}  // namespace tessik
