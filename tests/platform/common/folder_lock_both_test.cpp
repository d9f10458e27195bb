// The destination lock on both systems: one holder at a time under every
// name of the folder, free again once the holder lets go, and nothing left
// in the folder afterwards.
#include <gtest/gtest.h>

#include "engine/support/temp_tree.h"
#include "platform/file_exception.h"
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
    ASSERT_EQ(first.TryLock(tree.Path("dst")), FolderLockResult::Locked) << SystemErrorText(LastSystemError());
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
        EXPECT_EQ(lock.TryLock(tree.Path(name)), FolderLockResult::Failed);
        EXPECT_TRUE(IsAbsence(LastFailure()) || LastFailure() == FailureKind::NotFolder);
        EXPECT_FALSE(lock.IsLocked());
    }
}

}  // namespace
}  // namespace tessik
