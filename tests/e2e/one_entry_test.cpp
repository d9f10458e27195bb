// One entry never costs the rest of the run: a destination entry that may
// not be replaced or deleted is passed over and named, and the run goes on
// to update everything else; a tree whose paths go far beyond the system's
// path limit is mirrored whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <limits.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// Sets or clears the immutable flag; false where the file system has none
// or the process may not (it needs root).
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// An immutable destination file that the run should replace, and another
// that the purge should delete: each is passed over and named, the other
// files are still updated, and the run ends with the status for an item
// passed over rather than that of a stopped run; with a backup folder too,
// where the entry cannot be moved there.
TEST(OneEntryTest, ImmutableDestinationEntriesArePassedOverAndNamed) {
    struct Row {
        const char* what;
        bool purge;
        bool backup;
    };
    for (const Row row : {Row{"update", false, false}, Row{"update and purge", true, false},
                          Row{"update with a backup folder", false, true},
                          Row{"update and purge with a backup folder", true, true}}) {
        SCOPED_TRACE(row.what);
        TempTree tree;
        for (const char* name : {"a", "b", "c"}) {
            tree.WriteFile(std::string("src/") + name, std::string("new ") + name);
            tree.WriteFile(std::string("dst/") + name, "old");
            tree.SetTimes(std::string("dst/") + name, 1000);
        }
        tree.WriteFile("dst/extra", "not in the source");
        tree.WriteFile("dst/extra2", "not in the source either");
        if (!SetImmutable(tree.Path("dst/b"), true) || !SetImmutable(tree.Path("dst/extra"), true))
            GTEST_SKIP() << "no immutable flag here (it needs root and a file system that keeps it)";
        std::vector<std::string> args{"--on-error=skip", "--quiet"};
        if (row.purge) args.push_back("--delete");
        if (row.backup) args.push_back("--backup-dir=" + tree.Path("bak"));
        args.push_back(tree.Path("src"));
        args.push_back(tree.Path("dst"));
        const RunResult run = RunMirrorProgram(args);
        SetImmutable(tree.Path("dst/b"), false);
        SetImmutable(tree.Path("dst/extra"), false);

        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_NE(run.err.find("passed over " + tree.Path("dst/b")), std::string::npos) << run.Describe();
        EXPECT_EQ(tree.ReadFile("dst/a"), "new a");
        EXPECT_EQ(tree.ReadFile("dst/b"), "old");
        EXPECT_EQ(tree.ReadFile("dst/c"), "new c");
        if (row.purge) {
            EXPECT_NE(run.err.find("passed over " + tree.Path("dst/extra")), std::string::npos) << run.Describe();
            EXPECT_TRUE(tree.Exists("dst/extra"));
            EXPECT_FALSE(tree.Exists("dst/extra2"));
        }
        if (row.backup) {
            EXPECT_EQ(tree.ReadFile("bak/a"), "old");
            EXPECT_FALSE(tree.Exists("bak/b"));
            EXPECT_EQ(tree.ReadFile("bak/c"), "old");
            if (row.purge) EXPECT_EQ(tree.ReadFile("bak/extra2"), "not in the source either");
        }
    }
}

// Walks two trees side by side through folder descriptors (a path of the
// depth made here cannot be named at all) and says how they differ.
void CompareAt(int source, int dest, const std::string& where, std::vector<std::string>& differences) {
    DIR* dir = fdopendir(dup(source));
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat s {};
        struct stat d {};
        fstatat(source, name.c_str(), &s, AT_SYMLINK_NOFOLLOW);
        if (fstatat(dest, name.c_str(), &d, AT_SYMLINK_NOFOLLOW) != 0) {
            differences.push_back(where + "/" + name + " missing");
            continue;
        }
        if (S_ISDIR(s.st_mode)) {
            const int sub = openat(source, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int subDest = openat(dest, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subDest < 0) {
                differences.push_back(where + "/" + name + " no folder");
            } else {
                CompareAt(sub, subDest, where + "/" + name.substr(0, 8) + "…", differences);
                close(subDest);
            }
            close(sub);
        } else if (s.st_size != d.st_size || s.st_mtim.tv_sec != d.st_mtim.tv_sec) {
            differences.push_back(where + "/" + name + " differs");
        }
    }
    closedir(dir);
}

TEST(OneEntryTest, PathsBeyondTheSystemLimitAreMirroredWhole) {
    TempTree tree;
    tree.MakeDir("src");
    const std::string name(200, 'p');
    // Folders made one step at a time below a descriptor, a file at every
    // fifth level: the deepest path is three times the limit.
    int folder = open(tree.Path("src").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    int files = 0;
    for (int level = 0; level < 3 * PATH_MAX / 200; ++level) {
        if (level % 5 == 0) {
            const int fd = openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, "deep", 4), 4);
            close(fd);
            ++files;
        }
        ASSERT_EQ(mkdirat(folder, name.c_str(), 0755), 0);
        const int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        ASSERT_GE(next, 0);
        folder = next;
    }
    close(folder);

    const RunResult run = RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.LastOutLine(), "checked " + std::to_string(files) + ", to copy " + std::to_string(files) +
                                     ", copied " + std::to_string(files));
    const int source = open(tree.Path("src").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int dest = open(tree.Path("dst").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dest, 0);
    std::vector<std::string> differences;
    CompareAt(source, dest, "", differences);
    close(source);
    close(dest);
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences, first " << differences.front();
}

}  // namespace
}  // namespace tessik::e2e
