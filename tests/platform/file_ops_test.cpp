// Attribute and directory calls, path helpers, errors and thread priority.
#include "platform/file_ops.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/last_error.h"

namespace tessik {
namespace {

using test::ModeOf;

using test::TempTree;

// Runs the attribute, folder, link and path calls on real entries and compares exact permission
// bits and errno values. An attribute write joins three sources: the read-only bit of the word
// decides about write permission, the mode gives the other permission bits, and setuid, setgid and
// sticky stay as the target has them. Reading goes the other way and builds the word from the
// mode, the kind and a leading dot. The last tests leave the disk and look at the thread's errno
// and priority.
TEST(AttributesTest, WriteFollowsTheReadOnlyWord) {
    struct Case {
        const char* what;
        bool dir;
        mode_t before;
        FileAttributes attributes;
        mode_t after;
    };
    // Two rows traced: 0644 with the read-only word loses 0222 and becomes 0444, and the target's
    // own 03000 is added, giving 03444. Without the read-only word 0444 gains the owner's 0200 and
    // becomes 0644. A folder gets that bit even when marked read-only, since without it nothing
    // could be created inside.
    const Case cases[] = {
        {"plain mode travels", false, 0600, {kAttrArchive, 0755}, 0755},
        {"private stays private", false, 0644, {kAttrArchive, 0600}, 0600},
        {"read-only word takes every write bit", false, 0644, {kAttrArchive | kAttrReadOnly, 0666}, 0444},
        {"no read-only word gives the owner write", false, 0444, {kAttrArchive, 0444}, 0644},
        {"setuid of the target is kept", false, 04755, {kAttrArchive, 0700}, 04700},
        {"setgid and sticky are kept", false, 03644, {kAttrArchive | kAttrReadOnly, 0644}, 03444},
        {"mode above the permission bits is ignored", false, 0600, {kAttrArchive, 07755}, 0755},
        {"folder keeps owner write", true, 0755, {kAttrDirectory | kAttrReadOnly, 0555}, 0755},
        {"private folder", true, 0755, {kAttrDirectory, 0700}, 0700},
        {"folder sticky bit kept", true, 01777, {kAttrDirectory, 0755}, 01755},
    };
    TempTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = tree.Path("entry");
        if (c.dir) {
            tree.MakeDir("entry", 0700);
        } else {
            tree.WriteFile("entry", "x", 0600);
        }
        // Set by chmod and not at creation, so the starting bits are exact whatever the umask, the
        // special ones included.
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        EXPECT_TRUE(SetFileAttributes(path, c.attributes).ok());
        EXPECT_EQ(ModeOf(path), c.after);
        // Every case uses the same name, once as a file and once as a folder, so the entry has to
        // go before the next one is made.
        test::RemoveTreeForce(path);
    }
}

TEST(AttributesTest, ReadBackMatchesTheStatus) {
    TempTree tree;
    tree.WriteFile(".profile", "x", 0444);
    const auto attributes = GetFileAttributes(tree.Path(".profile"));
    ASSERT_TRUE(attributes.ok());
    // The hidden bit comes from the leading dot of the name, the read-only bit from the missing
    // owner write in 0444.
    EXPECT_EQ(attributes->word, kAttrArchive | kAttrReadOnly | kAttrHidden);
    EXPECT_EQ(attributes->mode, 0444u);

    const SysResult<FileAttributes> missing = GetFileAttributes(tree.Path("missing"));
    EXPECT_EQ(missing.code(), ENOENT);
    EXPECT_EQ(missing.status().path(), tree.Path("missing"));
}

TEST(AttributesTest, LinkIsLeftAloneAndNotFollowed) {
    TempTree tree;
    tree.WriteFile("target", "x", 0600);
    tree.MakeLink("target", "link");
    // A link has no attributes of its own to set, so the call succeeds and does nothing. Had it
    // followed the link, the target would now be 0444.
    EXPECT_TRUE(SetFileAttributes(tree.Path("link"), {kAttrReadOnly, 0444}).ok());
    EXPECT_EQ(ModeOf(tree.Path("target")), 0600u);
    const auto attributes = GetFileAttributes(tree.Path("link"));
    ASSERT_TRUE(attributes.ok());
    EXPECT_EQ(*attributes, (FileAttributes{0, 0}));
}

TEST(AttributesTest, WriteOntoMissingEntryFails) {
    TempTree tree;
    const SysStatus set = SetFileAttributes(tree.Path("missing"), {kAttrArchive, 0644});
    EXPECT_EQ(set.code(), ENOENT);
    EXPECT_EQ(set.path(), tree.Path("missing"));
}

TEST(AttributesTest, ClearReadOnlyGivesTheOwnerWrite) {
    // Only the owner's write bit is added, 0444 to 0644, so group and others gain nothing; the
    // hidden bit stays.
    EXPECT_EQ(ClearReadOnly({kAttrArchive | kAttrReadOnly | kAttrHidden, 0444}),
              (FileAttributes{kAttrArchive | kAttrHidden, 0644}));
    EXPECT_EQ(ClearReadOnly({kAttrArchive, 0640}), (FileAttributes{kAttrArchive, 0640}));
}

TEST(DirectoryCallsTest, CreateIsPrivateAndRemoveNeedsEmpty) {
    TempTree tree;
    const std::string dir = tree.Path("made");
    ASSERT_TRUE(CreateDirectory(dir).ok());
    // A new folder is open to its owner alone until an attribute write gives it wider access.
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(CreateDirectory(dir).code(), EEXIST);

    tree.WriteFile("made/file", "x");
    // Removal does not reach into the folder; the caller has to empty it first.
    EXPECT_EQ(RemoveDirectory(dir).code(), ENOTEMPTY);
    EXPECT_TRUE(DeleteFile(tree.Path("made/file")).ok());
    EXPECT_TRUE(RemoveDirectory(dir).ok());
    EXPECT_FALSE(tree.Exists("made"));
}

TEST(DirectoryCallsTest, DeleteRemovesALinkAndNotItsTarget) {
    TempTree tree;
    tree.WriteFile("target", "keep");
    tree.MakeDir("dir");
    tree.MakeLink("target", "link");
    tree.MakeLink("dir", "dir-link");
    EXPECT_TRUE(DeleteFile(tree.Path("link")).ok());
    // A link to a folder is an entry like any other link: DeleteFile takes it away, and the folder
    // behind it stays.
    EXPECT_TRUE(DeleteFile(tree.Path("dir-link")).ok());
    EXPECT_FALSE(tree.Exists("link"));
    EXPECT_FALSE(tree.Exists("dir-link"));
    EXPECT_EQ(tree.ReadFile("target"), "keep");
    EXPECT_TRUE(tree.Exists("dir"));

    EXPECT_EQ(RemoveDirectory(tree.Path("target")).code(), ENOTDIR);
}

TEST(LinkCallsTest, TargetTextOfAnyLengthRoundTrips) {
    TempTree tree;
    // None of these targets has to exist, as a link just stores text. The long one is 255 + 1 +
    // 255 = 511 bytes, which a small fixed buffer would cut short, and the last holds bytes that
    // are not UTF-8.
    for (const std::string& target : {std::string("a"), std::string("../up/and/over"),
                                      std::string(255, 'x') + "/" + std::string(255, 'y'),
                                      std::string("/abs/\xff\xfe/name")}) {
        SCOPED_TRACE(target.size());
        const std::string path = tree.Path("link");
        ASSERT_TRUE(CreateLink(target, path).ok());
        const auto text = ReadLink(path);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(*text, target);
        // CreateLink does not replace a taken name, so the link is removed before the next round.
        ASSERT_TRUE(DeleteFile(path).ok());
    }
}

TEST(LinkCallsTest, FailuresReportTheirReason) {
    TempTree tree;
    tree.WriteFile("file", "x");
    // EINVAL is how readlink says that the entry exists but is no link.
    EXPECT_EQ(ReadLink(tree.Path("file")).code(), EINVAL);
    EXPECT_EQ(CreateLink("anything", tree.Path("file")).code(), EEXIST);
    EXPECT_EQ(tree.ReadFile("file"), "x");
}

TEST(PathTest, JoinNeverDoublesTheSeparator) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"/a/b", "c", "/a/b/c"},
        {"/a/b/", "c", "/a/b/c"},
        {"/", "etc", "/etc"},
        {"rel", "x", "rel/x"},
        {"", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(JoinPath(c.dir, c.name), c.joined);
    }
}

TEST(ErrorTest, TheLastErrorIsTheThreadsErrno) {
    SetLastSystemError(EIO);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(LastSystemError(), EIO);
    // An I/O error counts as the place being out of reach, not as a fault of the one entry.
    EXPECT_EQ(LastFailure(), FailureKind::Unreachable);
}

TEST(ErrorTest, TextIsTheSystemsEnglishText) {
    EXPECT_EQ(SystemErrorText(ENOSPC), "No space left on device");
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    // Codes the system does not know give an empty text and not a made-up phrase, so a caller can
    // tell and print the number.
    EXPECT_EQ(SystemErrorText(-1), "");
    EXPECT_EQ(SystemErrorText(1'000'000), "");
}

TEST(PriorityTest, LowersOnlyTheCallingThread) {
    // Linux keeps the nice value per thread, and getpriority given a thread id reads that thread's
    // own.
    const int before = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    int inThread = 0;
    int threadBefore = 0;
    std::thread worker([&] {
        const auto tid = static_cast<id_t>(::gettid());
        threadBefore = ::getpriority(PRIO_PROCESS, tid);
        LowerCurrentThreadPriority();
        inThread = ::getpriority(PRIO_PROCESS, tid);
    });
    worker.join();
    // 19 is the weakest nice value, so a thread already there could not go one step lower.
    if (threadBefore >= 19) GTEST_SKIP() << "the thread already runs at the lowest priority";
    EXPECT_EQ(inThread, threadBefore + 1);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), before);
}

}  // namespace
}  // namespace tessik
