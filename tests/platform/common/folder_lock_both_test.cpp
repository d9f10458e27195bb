// The destination lock on both systems: one holder at a time under every
// name of the folder, free again once the holder lets go, and nothing left
// in the folder afterwards.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/folder_lock.h"

namespace tessik {
namespace {

int EntriesIn(const std::string& dir) {
    int count = 0;
    CFileFind find;
    bool more = find.FindFile(dir);
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) ++count;
    }
    return count;
}

TEST(FolderLockBoth, OneHolderAtATimeAndNothingLeftBehind) {
    test::TempTree tree;
    tree.MakeDir("dst");
    CFolderLock first;
    const SysResult<FolderLockResult> locked = first.TryLock(tree.Path("dst"));
    ASSERT_EQ(locked, FolderLockResult::Locked) << locked.status();
    for (const std::string& name : {tree.Path("dst"), JoinPath(tree.Path("dst"), "."), tree.Path("dst") + "/"}) {
        SCOPED_TRACE(name);
        CFolderLock second;
        EXPECT_EQ(second.TryLock(name), FolderLockResult::Busy);
        EXPECT_FALSE(second.IsLocked());
    }
    first.Unlock();
    EXPECT_FALSE(first.IsLocked());
    EXPECT_EQ(EntriesIn(tree.Path("dst")), 0);
    {
        CFolderLock scoped;
        EXPECT_EQ(scoped.TryLock(tree.Path("dst")), FolderLockResult::Locked);
    }
    EXPECT_EQ(first.TryLock(tree.Path("dst")), FolderLockResult::Locked);
    first.Unlock();
    EXPECT_EQ(EntriesIn(tree.Path("dst")), 0);
}

TEST(FolderLockBoth, WhatIsNoFolderCannotBeLocked) {
    test::TempTree tree;
    tree.WriteFile("file", "x");
    for (const char* name : {"missing", "file"}) {
        SCOPED_TRACE(name);
        CFolderLock lock;
        const SysResult<FolderLockResult> result = lock.TryLock(tree.Path(name));
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(IsAbsence(result.kind())) << result.status();
        EXPECT_EQ(result.status().path(), tree.Path(name));
        EXPECT_FALSE(lock.IsLocked());
    }
}

// A run into a folder inside another run's destination, or into one around
// it, would write where the other deletes: nested folders are one lock.
TEST(FolderLockBoth, NestedFoldersExcludeEachOtherAndSiblingsDoNot) {
    test::TempTree tree;
    tree.MakeDir("d/sub/deeper");
    tree.MakeDir("d/other");
    struct Case {
        const char* name;
        const char* held;
        const char* wanted;
        FolderLockResult result;
    };
    const Case cases[] = {
        {"inside the held folder", "d", "d/sub", FolderLockResult::Busy},
        {"two levels inside", "d", "d/sub/deeper", FolderLockResult::Busy},
        {"around the held folder", "d/sub", "d", FolderLockResult::Busy},
        {"two levels around", "d/sub/deeper", "d", FolderLockResult::Busy},
        {"a sibling", "d/sub", "d/other", FolderLockResult::Locked},
        {"a sibling's child", "d/other", "d/sub/deeper", FolderLockResult::Locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolderLock held;
        const SysResult<FolderLockResult> locked = held.TryLock(tree.Path(c.held));
        ASSERT_EQ(locked, FolderLockResult::Locked) << locked.status();
        CFolderLock wanted;
        EXPECT_EQ(wanted.TryLock(tree.Path(c.wanted)), c.result);
        EXPECT_EQ(wanted.IsLocked(), c.result == FolderLockResult::Locked);
        // A refused holder keeps nothing that would shut out another.
        held.Unlock();
        wanted.Unlock();
        CFolderLock after;
        EXPECT_EQ(after.TryLock(tree.Path(c.wanted)), FolderLockResult::Locked);
    }
    EXPECT_EQ(EntriesIn(tree.Path("d")), 2);
}

// Two siblings held at once both keep the folder around them from a run.
TEST(FolderLockBoth, SiblingsHeldTogetherKeepTheirParentOut) {
    test::TempTree tree;
    tree.MakeDir("d/a");
    tree.MakeDir("d/b");
    CFolderLock a;
    CFolderLock b;
    ASSERT_EQ(a.TryLock(tree.Path("d/a")), FolderLockResult::Locked);
    ASSERT_EQ(b.TryLock(tree.Path("d/b")), FolderLockResult::Locked);
    CFolderLock parent;
    EXPECT_EQ(parent.TryLock(tree.Path("d")), FolderLockResult::Busy);
    a.Unlock();
    EXPECT_EQ(parent.TryLock(tree.Path("d")), FolderLockResult::Busy);
    b.Unlock();
    EXPECT_EQ(parent.TryLock(tree.Path("d")), FolderLockResult::Locked);
}

}  // namespace
}  // namespace tessik
