// The folder lock: one holder at a time, whichever name the folder goes by,
// and gone with its holder.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::TempTree;

TEST(FolderLockTest, OneHolderAtATimeUnderEveryName) {
    TempTree tree;
    tree.MakeDir("dst");
    tree.MakeLink("dst", "link-to-dst");

    CFolderLock first;
    ASSERT_EQ(first.TryLock(tree.Path("dst")), FolderLockResult::Locked);
    EXPECT_TRUE(first.IsLocked());
    for (const char* name : {"dst", "link-to-dst", "dst/."}) {
        SCOPED_TRACE(name);
        CFolderLock second;
        EXPECT_EQ(second.TryLock(tree.Path(name)), FolderLockResult::Busy);
        EXPECT_FALSE(second.IsLocked());
    }

    // Another process is kept out as well.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFolderLock other;
        _exit(other.TryLock(tree.Path("dst")) == FolderLockResult::Busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.Unlock();
    EXPECT_FALSE(first.IsLocked());
    CFolderLock next;
    EXPECT_EQ(next.TryLock(tree.Path("link-to-dst")), FolderLockResult::Locked);
    {
        CFolderLock scoped;  // a holder that goes releases its lock
        next.Unlock();
        ASSERT_EQ(scoped.TryLock(tree.Path("dst")), FolderLockResult::Locked);
    }
    EXPECT_EQ(next.TryLock(tree.Path("dst")), FolderLockResult::Locked);
}

// The folders above are found by climbing from the folder itself, never by
// its path's text: a folder inside a held one, reached through a link from
// elsewhere, is still inside it; and a folder above that this user cannot
// read does not stop the climb.
TEST(FolderLockTest, NestingIsToldWhateverNameTheFolderGoesBy) {
    TempTree tree;
    tree.MakeDir("d/closed/sub");
    tree.MakeLink("d/closed/sub", "elsewhere");
    ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
    const std::string closed = tree.Path("d/closed");
    ASSERT_EQ(chmod(closed.c_str(), 0311), 0);  // entered, never listed

    CFolderLock held;
    ASSERT_EQ(held.TryLock(tree.Path("d")), FolderLockResult::Locked);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As a user who cannot read d/closed (root reads every folder).
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) _exit(2);
        CFolderLock inside;
        _exit(inside.TryLock(tree.Path("elsewhere")) == FolderLockResult::Busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(closed.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become user 65534";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "d/closed/sub through a link was let in beside d";
}

// Any local user may lock a folder they can read: another user's lock on a
// folder above (a "/" or a "/home" locked by anyone) never refuses a run;
// one of this user's own, or of root, does.
TEST(FolderLockTest, AnotherUsersLockAboveIsPassedBy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hold a lock as user 65534 beside its own";
    TempTree tree;
    tree.MakeDir("top/dst");
    ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
        const int fd = open(tree.Path("top").c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(3);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);  // holds the lock until the parent is done
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    CFolderLock run;
    EXPECT_EQ(run.TryLock(tree.Path("top/dst")), FolderLockResult::Locked);
    run.Unlock();
    (void)!write(done[1], &c, 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The same lock held by this user: a run around the destination.
    const int own = open(tree.Path("top").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(own, 0);
    ASSERT_EQ(flock(own, LOCK_EX), 0);
    CFolderLock inside;
    EXPECT_EQ(inside.TryLock(tree.Path("top/dst")), FolderLockResult::Busy);
    close(own);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(FolderLockTest, WhatIsNoFolderCannotBeLocked) {
    TempTree tree;
    tree.WriteFile("file", "x");
    struct Case {
        const char* name;
        FailureKind kind;
    };
    const Case cases[] = {
        {"missing", FailureKind::NotFound},
        {"file", FailureKind::NotFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolderLock lock;
        const SysResult<FolderLockResult> result = lock.TryLock(tree.Path(c.name));
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.kind(), c.kind) << result.status();
        EXPECT_FALSE(lock.IsLocked());
    }
}

}  // namespace
}  // namespace tessik
