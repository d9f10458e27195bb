// Directory listing with one entry of look-ahead, on real trees.
#include "platform/file_find.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_tree.h"

// readdir can be made to hide the entry type, as some file systems do, and
// fstatat counts its calls; both forward to the real calls.
namespace {

// Lists real folders through CFileFind and compares names, kinds, lengths and attributes with what
// the tree was given. FindFile says whether there is a first entry; each FindNextFile makes the
// waiting entry current and returns whether another follows, so the loops still use the entry
// after a false return. The readdir and fstatat defined here take the place of the C library's and
// work with g_probe, which hides entry types and counts status reads. The probe is shared by the
// whole program, so a test that sets it must put it back.
struct ListingProbe {
    bool hideType = false;
    int statCalls = 0;
};
ListingProbe g_probe;

}  // namespace

// A function of this name in the program is found before the C library's, and RTLD_NEXT looks up
// the one behind it. The lookup runs once, on the first call.
extern "C" struct dirent* readdir(DIR* dir) {
    static const auto real = reinterpret_cast<struct dirent* (*)(DIR*)>(::dlsym(RTLD_NEXT, "readdir"));
    struct dirent* entry = real(dir);
    // DT_UNKNOWN is what a file system reports when it keeps no type in the listing, so the caller
    // has to find the kind another way. The null at the end of a listing passes through untouched.
    if (entry != nullptr && g_probe.hideType) entry->d_type = DT_UNKNOWN;
    return entry;
}

// The signature, noexcept included, has to agree with the declaration in sys/stat.h, or this would
// not compile as the same function.
extern "C" int fstatat(int dirfd, const char* path, struct stat* st, int flags) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, struct stat*, int)>(::dlsym(RTLD_NEXT, "fstatat"));
    ++g_probe.statCalls;
    return real(dirfd, path, st, flags);
}

namespace tessik {
namespace {

using test::TempTree;

// Runs a listing the way the engine does and keeps what each entry said.
struct Seen {
    EntryKind kind;
    bool dots;
    bool directory;
    std::string path;
    std::uint64_t length;
    TimeValue mtime;
    std::uint32_t attributes;  // the bits of kAllBits that match
};

constexpr std::uint32_t kAllBits[] = {kAttrReadOnly, kAttrHidden, kAttrSystem, kAttrDirectory,
                                      kAttrArchive, kAttrTemporary};

// A folder that cannot be opened gives an empty map here, so callers check the size or look up a
// name before they trust the rest.
std::map<std::string, Seen> List(const std::string& dir) {
    std::map<std::string, Seen> seen;
    CFileFind find;
    bool more = find.FindFile(dir);
    while (more) {
        more = find.FindNextFile();
        std::uint32_t attributes = 0;
        // MatchesMask answers yes or no for a whole mask, so the word is put together from one
        // question per bit.
        for (const std::uint32_t bit : kAllBits)
            if (find.MatchesMask(bit)) attributes |= bit;
        seen[find.GetFileName()] = Seen{find.Kind(),      find.IsDots(),   find.IsDirectory(),
                                        find.GetFilePath(), find.GetLength(), find.GetLastWriteTime(),
                                        attributes};
    }
    return seen;
}

TEST(FileFindTest, SingleEntryBesidesTheDotsIsHandled) {
    TempTree tree;
    tree.WriteFile("only", "12345");
    CFileFind find;
    ASSERT_TRUE(find.FindFile(tree.Root()));
    std::set<std::string> names;
    bool more = true;
    while (more) {
        more = find.FindNextFile();
        names.insert(find.GetFileName());
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "only"}));
    EXPECT_TRUE(find.Status().ok()) << find.Status();
    // The last call found nothing ahead but left its entry current.
    EXPECT_TRUE(names.count(find.GetFileName()) == 1);
    EXPECT_FALSE(find.GetFileName().empty());
    // Once the end is reached a further call keeps returning false and does not start the listing
    // over.
    EXPECT_FALSE(find.FindNextFile());
}

TEST(FileFindTest, EntriesReportKindLengthTimeAndAttributes) {
    TempTree tree;
    tree.WriteFile("file", "hello", 0644);
    tree.SetTimes("file", 1'600'000'000, 500'000'000);
    tree.WriteFile("locked", "", 0444);
    tree.WriteFile(".hidden", "", 0600);
    tree.MakeDir("dir", 0755);
    tree.MakeLink("file", "file-link");
    tree.MakeLink("dir", "dir-link");
    tree.MakeLink("gone", "dangling");
    tree.MakeFifo("fifo");

    const auto seen = List(tree.Root());
    // Eight entries made above plus the two dots.
    ASSERT_EQ(seen.size(), 10u);

    EXPECT_TRUE(seen.at(".").dots);
    EXPECT_TRUE(seen.at("..").dots);
    EXPECT_TRUE(seen.at(".").directory);
    EXPECT_FALSE(seen.at(".hidden").dots);

    const Seen& file = seen.at("file");
    EXPECT_EQ(file.kind, EntryKind::File);
    EXPECT_EQ(file.length, 5u);
    EXPECT_EQ(file.mtime, 1'600'000'000);
    // Equality, not a bit test: an ordinary file carries the archive bit and no other.
    EXPECT_EQ(file.attributes, kAttrArchive);
    EXPECT_EQ(file.path, tree.Root() + "/file");

    EXPECT_EQ(seen.at("locked").attributes, kAttrArchive | kAttrReadOnly);
    EXPECT_EQ(seen.at(".hidden").attributes, kAttrArchive | kAttrHidden);

    EXPECT_EQ(seen.at("dir").kind, EntryKind::Directory);
    EXPECT_TRUE(seen.at("dir").directory);
    EXPECT_EQ(seen.at("dir").attributes, kAttrDirectory);

    // Links are reported as themselves. The one to a folder is no directory, so a walk that
    // descends by IsDirectory does not leave the tree through it, and the dangling one is listed
    // like the others.
    for (const char* link : {"file-link", "dir-link", "dangling"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(seen.at(link).kind, EntryKind::Link);
        EXPECT_FALSE(seen.at(link).directory);
        EXPECT_EQ(seen.at(link).attributes, 0u);
    }
    // A link's length is that of its target text, here the four letters of "gone".
    EXPECT_EQ(seen.at("dangling").length, 4u);

    EXPECT_EQ(seen.at("fifo").kind, EntryKind::Special);
    EXPECT_FALSE(seen.at("fifo").directory);
}

TEST(FileFindTest, NameThatIsNotUtf8IsKeptByteForByte) {
    TempTree tree;
    // The bytes e9, ff and fe form no valid UTF-8 here, so any conversion on the way would change
    // the name or lose the entry.
    const std::string name = "caf\xe9-\xff\xfe.txt";
    tree.WriteFile(name, "latin-1");
    const auto seen = List(tree.Root() + "/");
    ASSERT_EQ(seen.count(name), 1u);
    EXPECT_EQ(seen.at(name).path, tree.Root() + "/" + name) << "no doubled separator";
    EXPECT_EQ(seen.at(name).length, 7u);
    EXPECT_EQ(tree.ReadFile(name), "latin-1");
}

TEST(FileFindTest, KindComesFromTheListingOrFromOneStatusRead) {
    TempTree tree;
    tree.WriteFile("file", "abc");
    tree.MakeDir("dir");
    tree.MakeLink("dir", "link");
    tree.MakeFifo("fifo");
    const std::map<std::string, EntryKind> expected = {
        {".", EntryKind::Directory}, {"..", EntryKind::Directory}, {"file", EntryKind::File},
        {"dir", EntryKind::Directory}, {"link", EntryKind::Link},   {"fifo", EntryKind::Special}};

    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "type hidden by the file system" : "type in the listing");
        // Set anew for each pass, which also drops the status reads counted while the tree was
        // built or by the pass before.
        g_probe = ListingProbe{hidden, 0};
        std::map<std::string, EntryKind> kinds;
        CFileFind find;
        bool more = find.FindFile(tree.Root());
        while (more) {
            more = find.FindNextFile();
            kinds[find.GetFileName()] = find.Kind();
            EXPECT_EQ(find.IsDirectory(), find.Kind() == EntryKind::Directory);
            // The masks the scanner and the purge test need no status read.
            EXPECT_FALSE(find.MatchesMask(kAttrTemporary | kAttrSystem));
        }
        // The count is saved and the probe cleared before the checks, so that later tests see true
        // entry types again.
        const int statsForKinds = g_probe.statCalls;
        g_probe = ListingProbe{};
        EXPECT_EQ(kinds, expected);
        // With types hidden the six entries cost six reads, the dots included; with types listed
        // the kind, the directory test and the mask above cost none.
        EXPECT_EQ(statsForKinds, hidden ? static_cast<int>(expected.size()) : 0)
            << "one status read per entry, and none when the listing tells the kind";
    }
}

TEST(FileFindTest, StatusIsReadOnceAndOnlyWhenAskedFor) {
    TempTree tree;
    tree.WriteFile("grows", "abc");
    CFileFind find;
    ASSERT_TRUE(find.FindFile(tree.Root()));
    bool more = true;
    while (more) {
        more = find.FindNextFile();
        // The order of a listing is not fixed, so the dots or the file may come first.
        if (find.GetFileName() != "grows") continue;
        // The entry changes after the listing found it but before its
        // length is asked for: the one status read sees the change.
        tree.WriteFile("grows", "abcdef");
        // Six and not three shows that the listing itself read no length; the next check, still
        // six and not nine, shows that the first answer is kept.
        EXPECT_EQ(find.GetLength(), 6u);
        tree.WriteFile("grows", "abcdefghi");
        EXPECT_EQ(find.GetLength(), 6u) << "the status is read once per entry";
        return;
    }
    FAIL() << "entry not listed";
}

TEST(FileFindTest, UnreadableStartFailsWithItsReason) {
    TempTree tree;
    tree.WriteFile("file", "x");
    struct Case {
        std::string dir;
        int error;
    };
    const Case cases[] = {{tree.Path("missing"), ENOENT}, {tree.Path("file"), ENOTDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        CFileFind find;
        EXPECT_FALSE(find.FindFile(c.dir));
        EXPECT_EQ(find.Status().code(), c.error);
    }
}

TEST(FileFindTest, ObjectServesAFreshListingAfterClose) {
    TempTree tree;
    tree.MakeDir("a");
    tree.WriteFile("a/one", "1");
    tree.MakeDir("b");
    tree.WriteFile("b/two", "2");
    CFileFind find;
    std::set<std::string> names;
    // The second round reuses the object. A path or entry left over from "a" would show up in the
    // set of full paths.
    for (const char* dir : {"a", "b"}) {
        bool more = find.FindFile(tree.Path(dir));
        while (more) {
            more = find.FindNextFile();
            if (!find.IsDots()) names.insert(find.GetFilePath());
        }
        find.Close();
    }
    EXPECT_EQ(names, (std::set<std::string>{tree.Path("a/one"), tree.Path("b/two")}));
}

TEST(FileFindTest, UnreadableFolderFailsForAnUnprivilegedUser) {
    // Root passes permission checks, so the listing has to be tried as another user, and only a
    // privileged process can switch to one.
    if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to make a file another user may not read";
    TempTree tree;
    tree.MakeDir("closed", 0700);
    // The tree's root is opened to others so that the child gets as far as "closed" and is refused
    // there, not one level above.
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path, so no destructor runs and the tree stays for
    // the parent to remove.
    if (child == 0) {
        // The group goes first: once the user is given up, the process may no longer change its
        // group. Exit code 2 tells the parent that the switch failed, which skips the test instead
        // of failing it.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
        CFileFind find;
        const bool started = find.FindFile(tree.Path("closed"));
        ::_exit(!started && find.Status().code() == EACCES && find.Status().path() == tree.Path("closed") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tessik
