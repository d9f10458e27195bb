// Status query and status write on real temporary trees.
#include "platform/file_status.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/last_error.h"
#include "platform/file_find.h"

// The status write's calls are recorded (and can be made to fail) by
// interposing the C library calls it makes; each forwards to the real one.
namespace {

// Checks status reading and status writing against real entries in a temporary tree that each test
// gets anew. The interposed utimensat, fchmodat and chmod append a word to the shared g_log while
// recording is on and then call the real function, so a test can compare the order of calls with
// an expected list. RecordWrite switches recording on just around SetFileStatus, which keeps the
// set-up calls out of the log. Recorded calls pile up until g_log is replaced, so a test that
// records several writes has to reset it between them.
struct CallLog {
    bool recording = false;
    std::vector<std::string> calls;
    // Looked at only while recording is on, so SetTimes in a test's set-up still works when this
    // is already set.
    int failTimesWith = 0;  // utimensat fails with this errno when nonzero
};
CallLog g_log;

template <typename Fn>
Fn Next(const char* name) {
    // RTLD_NEXT searches the objects after this one, so the wrapper finds the C library's function
    // and not itself. The pointer comes back untyped, so Fn has to match the real signature
    // exactly.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) noexcept {
    static const auto real = Next<int (*)(int, const char*, const struct timespec*, int)>("utimensat");
    if (g_log.recording) {
        // Logged before the fault is applied, so a call that is made to fail still appears in the
        // list.
        g_log.calls.push_back("times");
        if (g_log.failTimesWith != 0) {
            // Fails the way the real call does, with errno and -1, and leaves the entry's times
            // untouched.
            errno = g_log.failTimesWith;
            return -1;
        }
    }
    return real(dirfd, path, times, flags);
}

extern "C" int fchmodat(int dirfd, const char* path, mode_t mode, int flags) noexcept {
    static const auto real = Next<int (*)(int, const char*, mode_t, int)>("fchmodat");
    // Logs the same word as chmod below, so the expected lists hold whichever of the two calls
    // changes the mode.
    if (g_log.recording) g_log.calls.push_back("mode");
    return real(dirfd, path, mode, flags);
}

extern "C" int chmod(const char* path, mode_t mode) noexcept {
    static const auto real = Next<int (*)(const char*, mode_t)>("chmod");
    if (g_log.recording) g_log.calls.push_back("mode");
    return real(path, mode);
}

namespace tessik {
namespace {

using test::Lstat;
using test::TempTree;

class StatusTest : public ::testing::Test {
protected:
    void TearDown() override { g_log = CallLog{}; }

    // The expectation is not fatal: after a failed query the test goes on with whatever the record
    // then holds, and the message names the entry.
    FileStatus Status(const std::string& relative) {
        FileStatus status;
        EXPECT_TRUE(GetFileStatus(tree.Path(relative), status)) << relative;
        return status;
    }
    // The calls the status write makes, in order; `result` gets what it returned.
    std::vector<std::string> RecordWrite(const std::string& relative, const FileStatus& status,
                                         SysStatus* result = nullptr) {
        // Earlier entries are not cleared here. A second call in the same test returns the first
        // call's words too unless g_log was reset.
        g_log.recording = true;
        SysStatus written = SetFileStatus(tree.Path(relative), status);
        g_log.recording = false;
        if (result != nullptr) {
            *result = std::move(written);
        } else {
            // Success is demanded only when the caller did not ask for the result; a test that
            // expects a failure passes `result` and checks it itself.
            EXPECT_TRUE(written.ok()) << written;
        }
        return g_log.calls;
    }

    TempTree tree;
};

TEST_F(StatusTest, FileTimesAreWholeSecondsAndAttributesFollowTheMode) {
    tree.WriteFile("a.txt", "hello", 0640);
    // The fraction is close to a full second, so rounding would give 1'600'000'001. The expected
    // 1'600'000'000 shows that it is cut off.
    tree.SetTimes("a.txt", 1'600'000'000, 987'654'321);

    const FileStatus status = Status("a.txt");
    EXPECT_EQ(status.m_mtime, 1'600'000'000);
    EXPECT_EQ(status.m_atime, 1'600'000'000);
    // The test sets no known value for this one, so it can only check that something was filled
    // in.
    EXPECT_NE(status.m_ctime, 0);
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_EQ(status.m_attribute, kAttrArchive);
    EXPECT_EQ(status.m_mode, 0640u);
    EXPECT_EQ(status.m_kind, EntryKind::File);
}

TEST_F(StatusTest, TimeBeforeNineteenSeventyKeepsItsSign) {
    tree.WriteFile("old", "");
    // One day before the epoch. Passing through an unsigned type would turn it into a huge
    // positive number.
    tree.SetTimes("old", -86'400);
    EXPECT_EQ(Status("old").m_mtime, -86'400);
}

TEST_F(StatusTest, MissingAccessTimeReportsTheWriteTime) {
    tree.WriteFile("a", "x");
    // The first element is the access time, the second the write time. An access time of 0 counts
    // as missing, and the query then reports the write time in its place.
    const timespec times[2] = {{0, 0}, {1'500'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path("a").c_str(), times, 0), 0);
    EXPECT_EQ(Status("a").m_atime, 1'500'000'000);
}

TEST_F(StatusTest, AttributeWordByKindModeAndName) {
    struct Case {
        const char* name;
        bool dir;
        mode_t mode;
        std::uint8_t attribute;
    };
    // Read-only means that nobody has a write bit, not just the owner: 0444 & 0222 is 0, so
    // "locked" is read-only, while 0464 & 0222 is 0020, so "group-writes" is not. Hidden comes
    // from a leading dot, for files and folders alike.
    const Case cases[] = {
        {"plain", false, 0644, kAttrArchive},
        {"locked", false, 0444, kAttrArchive | kAttrReadOnly},
        {"nobody-writes", false, 0555, kAttrArchive | kAttrReadOnly},
        {"group-writes", false, 0464, kAttrArchive},
        {".hidden", false, 0600, kAttrArchive | kAttrHidden},
        {"folder", true, 0755, kAttrDirectory},
        {"ro-folder", true, 0555, kAttrDirectory | kAttrReadOnly},
        {".dot-folder", true, 0700, kAttrDirectory | kAttrHidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dir) {
            tree.MakeDir(c.name, c.mode);
        } else {
            tree.WriteFile(c.name, "data", c.mode);
        }
        const FileStatus status = Status(c.name);
        EXPECT_EQ(status.m_attribute, c.attribute);
        EXPECT_EQ(status.m_mode, static_cast<std::uint32_t>(c.mode));
        EXPECT_EQ(status.m_kind, c.dir ? EntryKind::Directory : EntryKind::File);
        EXPECT_EQ(status.IsDirectory(), c.dir);
    }
}

TEST_F(StatusTest, TrailingSlashOnAFolderKeepsItsName) {
    tree.MakeDir(".cache", 0700);
    FileStatus status;
    // Taking whatever follows the last slash as the name would give an empty name here and lose
    // the hidden attribute.
    ASSERT_TRUE(GetFileStatus(tree.Path(".cache/"), status));
    EXPECT_EQ(status.m_attribute, kAttrDirectory | kAttrHidden);
}

TEST_F(StatusTest, LinkReportsItsOwnStatus) {
    tree.MakeDir("dir");
    // Differs from the link in each checked value: 10 bytes against the 6 of the link text, an
    // older time, and a mode that would read as read-only. Following the link would therefore show
    // up.
    tree.WriteFile("target", "0123456789", 0444);
    tree.SetTimes("target", 1'000'000'000);
    tree.MakeLink("target", "file-link");
    tree.MakeLink("dir", "dir-link");
    tree.MakeLink("nowhere/at/all", "dangling");
    tree.SetTimes("file-link", 1'200'000'000);

    const FileStatus link = Status("file-link");
    EXPECT_EQ(link.m_kind, EntryKind::Link);
    EXPECT_EQ(link.m_mtime, 1'200'000'000);
    EXPECT_EQ(link.m_size, std::string("target").size());
    // The query reports mode 0 for a link, whatever permission bits the file system gives it.
    EXPECT_EQ(link.m_mode, 0u);
    EXPECT_EQ(link.m_attribute, 0u) << "a link is neither read-only nor a directory";

    const FileStatus dirLink = Status("dir-link");
    EXPECT_EQ(dirLink.m_kind, EntryKind::Link);
    EXPECT_FALSE(dirLink.IsDirectory());

    const FileStatus dangling = Status("dangling");
    EXPECT_EQ(dangling.m_kind, EntryKind::Link);
    // A link's size is the length of its text, here 14, so it is known even when the target does
    // not exist.
    EXPECT_EQ(dangling.m_size, std::string("nowhere/at/all").size());
}

TEST_F(StatusTest, SpecialEntryIsSpecial) {
    tree.MakeFifo("fifo");
    const FileStatus status = Status("fifo");
    EXPECT_EQ(status.m_kind, EntryKind::Special);
    EXPECT_EQ(status.m_attribute & (kAttrArchive | kAttrDirectory), 0u);
}

TEST_F(StatusTest, MissingEntryFailsWithItsReason) {
    FileStatus status;
    // Cleared first, so that an ENOENT left over from an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_FALSE(GetFileStatus(tree.Path("missing"), status));
    EXPECT_EQ(LastSystemError(), ENOENT);
    tree.WriteFile("file", "");
    // Uses a regular file as if it were a folder, which the system reports as ENOTDIR and not as a
    // missing entry.
    EXPECT_FALSE(GetFileStatus(tree.Path("file/below"), status));
    EXPECT_EQ(LastSystemError(), ENOTDIR);
}

TEST_F(StatusTest, SourceRecordWrittenOntoACopyReadsBackEqual) {
    for (const mode_t mode : {0600, 0755, 0444, 0640}) {
        SCOPED_TRACE(mode);
        // Both files are removed at the end of each round, so this creates a new file and never
        // writes over the read-only one of the 0444 round.
        tree.WriteFile("src", "content", mode);
        tree.SetTimes("src", 1'400'000'123, 999'999'999);
        tree.WriteFile("dst", "content", 0600);

        const FileStatus source = Status("src");
        ASSERT_TRUE(SetFileStatus(tree.Path("dst"), source).ok());
        const FileStatus copy = Status("dst");
        EXPECT_EQ(copy.m_mtime, source.m_mtime);
        EXPECT_EQ(copy.m_atime, source.m_atime);
        EXPECT_EQ(copy.Attributes(), source.Attributes());
        EXPECT_EQ(Lstat(tree.Path("dst")).st_mode & 07777, mode);
        ::unlink(tree.Path("src").c_str());
        ::unlink(tree.Path("dst").c_str());
    }
}

TEST_F(StatusTest, ZeroWriteTimeWritesAttributesOnly) {
    tree.WriteFile("dst", "x", 0644);
    tree.SetTimes("dst", 1'300'000'000);
    FileStatus record = Status("dst");
    // A write time of 0 means that no times are written at all, so the access time set on the next
    // line must be ignored too. The record differs from the target in its mode, so "mode" is the
    // one call expected.
    record.m_mtime = 0;
    record.m_atime = 1'700'000'000;
    record.m_mode = 0600;

    const auto calls = RecordWrite("dst", record);
    EXPECT_EQ(calls, std::vector<std::string>{"mode"});
    const FileStatus after = Status("dst");
    EXPECT_EQ(after.m_mtime, 1'300'000'000);
    EXPECT_EQ(after.m_atime, 1'300'000'000);
    EXPECT_EQ(after.m_mode, 0600u);
}

TEST_F(StatusTest, ZeroAccessTimeLeavesTheTargetsAccessTime) {
    tree.WriteFile("dst", "x");
    tree.SetTimes("dst", 1'300'000'000);
    FileStatus record = Status("dst");
    record.m_mtime = 1'350'000'000;
    // A zero access time holds back only itself: the write time moves to 1'350'000'000 while the
    // access time stays at 1'300'000'000.
    record.m_atime = 0;
    ASSERT_TRUE(SetFileStatus(tree.Path("dst"), record).ok());
    const FileStatus after = Status("dst");
    EXPECT_EQ(after.m_mtime, 1'350'000'000);
    EXPECT_EQ(after.m_atime, 1'300'000'000);
}

TEST_F(StatusTest, ReadOnlyTargetGetsItsAttributesBeforeItsTimes) {
    struct Case {
        const char* what;
        mode_t target;
        mode_t source;
        std::vector<std::string> calls;
    };
    // The mode goes first only when the target is read-only and the source is not; a target about
    // to become read-only gets its times first. Where the attributes already match, no mode call
    // is made, even if both sides are read-only.
    const Case cases[] = {
        {"read-only target", 0444, 0644, {"mode", "times"}},
        {"writable target", 0644, 0444, {"times", "mode"}},
        {"same attributes", 0644, 0644, {"times"}},
        {"read-only on both sides", 0444, 0444, {"times"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.WriteFile("src", "x", c.source);
        tree.WriteFile("dst", "x", c.target);
        tree.SetTimes("src", 1'234'567'890);
        const FileStatus source = Status("src");
        EXPECT_EQ(RecordWrite("dst", source), c.calls);
        EXPECT_EQ(Status("dst").Attributes(), source.Attributes());
        EXPECT_EQ(Status("dst").m_mtime, 1'234'567'890);
        // Without this the second case would compare its list with one that still starts with the
        // first case's "mode" and "times".
        g_log = CallLog{};
        ::unlink(tree.Path("src").c_str());
        ::unlink(tree.Path("dst").c_str());
    }
}

TEST_F(StatusTest, FailedWritesFailWithTheirCodeAndPath) {
    tree.WriteFile("src", "x", 0644);
    tree.WriteFile("dst", "x", 0644);
    // Both files have mode 0644, so the times call is the only one needed, and the injected error
    // has to come back through it.
    g_log.failTimesWith = EROFS;
    SysStatus timesFailed;
    RecordWrite("dst", Status("src"), &timesFailed);
    EXPECT_EQ(timesFailed.code(), EROFS);
    EXPECT_EQ(timesFailed.kind(), FailureKind::ReadOnlyVolume);
    EXPECT_EQ(timesFailed.path(), tree.Path("dst"));
    g_log = CallLog{};

    const SysStatus missing = SetFileStatus(tree.Path("missing"), Status("src"));
    EXPECT_EQ(missing.code(), ENOENT);
    EXPECT_EQ(missing.operation(), "write the status of");
    EXPECT_EQ(missing.path(), tree.Path("missing"));
}

TEST_F(StatusTest, WriteOntoALinkSetsTheLinksTimesAndNotItsTarget) {
    tree.WriteFile("target", "x", 0600);
    tree.SetTimes("target", 1'000'000'000);
    tree.MakeLink("target", "src-link");
    tree.SetTimes("src-link", 1'100'000'000);
    tree.MakeLink("target", "dst-link");

    // The link's record carries mode 0. Applied through the link, it would turn the target's 0600
    // into 0000 and change its time as well.
    ASSERT_TRUE(SetFileStatus(tree.Path("dst-link"), Status("src-link")).ok());
    EXPECT_EQ(Status("dst-link").m_mtime, 1'100'000'000);
    EXPECT_EQ(Status("target").m_mtime, 1'000'000'000);
    EXPECT_EQ(Lstat(tree.Path("target")).st_mode & 07777, 0600u);
}

TEST_F(StatusTest, FolderStatusTravelsAndKeepsOwnerWrite) {
    tree.MakeDir("src", 0555);
    tree.SetTimes("src", 1'222'333'444);
    tree.MakeDir("dst", 0700);
    ASSERT_TRUE(SetFileStatus(tree.Path("dst"), Status("src")).ok());
    EXPECT_EQ(Status("dst").m_mtime, 1'222'333'444);
    // The owner's write bit is added to the source's mode: 0555 | 0200 is 0755.
    EXPECT_EQ(Lstat(tree.Path("dst")).st_mode & 07777, 0755u)
        << "a destination folder is never read-only";

    tree.MakeDir("private", 0700);
    tree.MakeDir("dst2", 0755);
    ASSERT_TRUE(SetFileStatus(tree.Path("dst2"), Status("private")).ok());
    // Here the source has the owner's write bit already, so its mode arrives unchanged and 0755
    // narrows to 0700.
    EXPECT_EQ(Lstat(tree.Path("dst2")).st_mode & 07777, 0700u);
}

TEST_F(StatusTest, FileOfFourGibibytesReportsItsWholeSize) {
    // 4'294'967'297 bytes; cut to 32 bits this would read as 1. The file is sparse, so it needs
    // hardly any disk space.
    const std::uint64_t size = (std::uint64_t{1} << 32) + 1;
    tree.WriteSparseFile("big", size);
    EXPECT_EQ(Status("big").m_size, size);

    CFileFind find;
    bool more = find.FindFile(tree.Root());
    bool seen = false;
    while (more) {
        // The answer tells whether another entry follows, so the entry just fetched is still
        // examined when `more` has become false.
        more = find.FindNextFile();
        if (find.GetFileName() != "big") continue;
        seen = true;
        EXPECT_EQ(find.GetLength(), size);
    }
    // Guards against a search that never meets "big", where the length check in the loop would not
    // run at all.
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tessik
