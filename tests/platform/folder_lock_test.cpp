// The folder lock: one holder at a time, whichever name the folder goes by,
// and gone with its holder.
#include "platform/folder_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/support/temp_tree.h"
#include "platform/file_exception.h"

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
        EXPECT_EQ(lock.TryLock(tree.Path(c.name)), FolderLockResult::Failed);
        EXPECT_EQ(LastFailure(), c.kind);
        EXPECT_FALSE(lock.IsLocked());
    }
}

}  // namespace
}  // namespace tessik
