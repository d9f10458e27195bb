// The listing on both systems: one entry of look-ahead, names in UTF-8, the
// kind, length and time of each entry from the listing.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "support/temp_tree.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/folder.h"
#include "platform/common/platform_facts.h"

namespace tessik {
namespace {

// Walks folders with CFileFind and compares what it reports with what was put there. FindFile
// starts a listing and tells whether there is an entry to step to; FindNextFile makes that entry
// current and tells whether another follows. A loop therefore steps first and reads the entry
// afterwards, even when the step returned false. The end of a listing and a failure both return
// false, so Status has to be asked once the loop is over.
std::map<std::string, EntryKind> ListAll(const std::string& dir) {
    std::map<std::string, EntryKind> names;
    CFileFind find;
    bool more = find.FindFile(dir);
    while (more) {
        more = find.FindNextFile();
        // Skipping here cannot loop forever, because the step to the next entry was already taken
        // above.
        if (find.IsDots()) continue;
        names[find.GetFileName()] = find.Kind();
        EXPECT_EQ(find.GetFilePath(), JoinPath(dir, find.GetFileName()));
    }
    EXPECT_TRUE(find.Status().ok()) << find.Status();
    return names;
}

TEST(FindBoth, SingleEntryIsHandledAfterTheLastLookAhead) {
    test::TempTree tree;
    tree.WriteFile("only", "abc");
    // The two times differ, so a listing that took the wrong one for the last write would be
    // caught.
    tree.SetTimes("only", 1'500'000'000, 900'000'000);
    CFileFind find;
    bool more = find.FindFile(tree.Root());
    int seen = 0;
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        ++seen;
        EXPECT_FALSE(more);  // the last look-ahead failed, the entry is still current
        EXPECT_EQ(find.GetFileName(), "only");
        EXPECT_EQ(find.GetLength(), 3u);
        EXPECT_EQ(find.GetLastWriteTime(), 1'500'000'000);
        EXPECT_FALSE(find.IsDirectory());
    }
    // Without this count, a listing that found nothing would pass, as the checks in the loop would
    // never run.
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(find.Status().ok()) << find.Status();
}

TEST(FindBoth, NamesOfEveryScriptComeBackAsWritten) {
    test::TempTree tree;
    const std::string names[] = {
        "plain", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",  // Japanese
        "\xf0\x9f\x98\x80 smile",                         // an emoji, outside the BMP
        "caf\xc3\xa9", "with space",
    };
    // Each file holds its own name as content, so reading it back shows that the listed name leads
    // to the right file.
    for (const auto& name : names) tree.WriteFile(name, name);
    tree.MakeDir("sub");
    const auto listed = ListAll(tree.Root());
    // Five files and the folder "sub" make six; a name split or listed under two spellings would
    // change the count.
    EXPECT_EQ(listed.size(), std::size(names) + 1);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Fatal, since at() below throws for a name that is absent.
        ASSERT_EQ(listed.count(name), 1u);
        EXPECT_EQ(listed.at(name), EntryKind::File);
        EXPECT_EQ(tree.ReadFile(name), name);
    }
    EXPECT_EQ(listed.at("sub"), EntryKind::Directory);
}

TEST(FindBoth, AListingThatCannotStartSaysWhyAndWhere) {
    test::TempTree tree;
    tree.WriteFile("file", "x");
    // Windows has no one answer for a file listed as a folder (Wine calls
    // its pattern an invalid name): there the row asks for a failure alone.
    const struct {
        const char* name;
        FailureKind posix;
        std::optional<FailureKind> windows;
    } cases[] = {
        {"missing", FailureKind::NotFound, FailureKind::NotFound},
        {"missing/below", FailureKind::NotFound, FailureKind::NotFound},
        {"file", FailureKind::NotFolder, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFileFind find;
        EXPECT_FALSE(find.FindFile(tree.Path(c.name)));
        const SysStatus& failure = find.Status();
        EXPECT_FALSE(failure.ok());
        // The type is spelled out because the row's two fields differ, a plain kind and an
        // optional one.
        const std::optional<FailureKind> kind = test::OnThisSystem<std::optional<FailureKind>>(c.posix, c.windows);
        if (kind) {
            EXPECT_EQ(failure.kind(), *kind) << failure;
        }
        EXPECT_NE(failure.code(), 0);
        EXPECT_EQ(failure.operation(), "list");
        EXPECT_EQ(failure.path(), tree.Path(c.name));
        // Stepping on after a failed start gives false, so a loop that ignored the first answer
        // still ends.
        EXPECT_FALSE(find.FindNextFile());
    }
}

TEST(FindBoth, AnOpenFolderListsThroughItsHandleAndEndsWithoutFailure) {
    test::TempTree tree;
    tree.WriteFile("dir/a", "1");
    CFolder folder;
    ASSERT_TRUE(folder.OpenRoot(tree.Path("dir")).ok());
    CFileFind find;
    bool more = find.FindFile(folder);
    std::map<std::string, EntryKind> names;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) names[find.GetFileName()] = find.Kind();
    }
    EXPECT_EQ(names, (std::map<std::string, EntryKind>{{"a", EntryKind::File}}));
    EXPECT_TRUE(find.Status().ok()) << find.Status();
    // A fresh start forgets the last listing's failure.
    EXPECT_FALSE(find.FindFile(tree.Path("missing")));
    EXPECT_FALSE(find.Status().ok());
    // This folder was already listed to its end through the same handle, so a true result also
    // shows that the new listing starts from the top.
    ASSERT_TRUE(find.FindFile(folder));
    EXPECT_TRUE(find.Status().ok()) << find.Status();
}

}  // namespace
}  // namespace tessik
