// kill -9 during a move into a backup folder on another file system (a
// tmpfs; mounting needs root): no kept copy ever stands cut short under its
// real name there, and the next run removes what the killed one left and
// keeps every old copy whole.
#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr std::size_t kSize = 48u << 20;
const char* const kNames[] = {"a", "b", "c"};

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.' || entry->d_name[1] == 't') names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

bool HasTemporary(const std::string& folder) {
    for (const std::string& name : Names(folder))
        if (name.rfind(".tessik~", 0) == 0) return true;
    return false;
}

TEST(BackupKillTest, AKilledMoveLeavesNoCutCopyAndTheNextRunTidiesUp) {
    TempTree tree;
    tree.MakeDir("other");
    if (::mount("tmpfs", tree.Path("other").c_str(), "tmpfs", 0, "size=512m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (it needs root)";
    for (const char* name : kNames) {
        tree.WriteFile(std::string("src/") + name, "new");
        tree.WriteAllocatedFile(std::string("dst/") + name, kSize);
        tree.SetTimes(std::string("dst/") + name, 1000);
    }
    const std::string bak = tree.Path("other/bak");
    const std::vector<std::string> args{"--jobs=1", "--backup-dir=" + bak, tree.Path("src"), tree.Path("dst")};

    // Killed as soon as anything of a kept copy stands in the backup folder.
    ProcessOptions killing;
    bool killed = false;
    killing.onTick = [&](pid_t pid, const std::string&) {
        if (!killed && !Names(bak).empty()) killed = ::kill(pid, SIGKILL) == 0;
    };
    const RunResult first = RunMirrorProgram(args, killing);
    if (!killed) {
        (void)::umount2(tree.Path("other").c_str(), MNT_DETACH);
        GTEST_SKIP() << "the run ended before it could be killed in a move: " << first.Describe();
    }
    for (const char* name : kNames) {
        const std::string kept = bak + "/" + name;
        struct stat st {};
        if (::lstat(kept.c_str(), &st) == 0) EXPECT_EQ(static_cast<std::size_t>(st.st_size), kSize) << kept;
    }

    const RunResult second = RunMirrorProgram(args);
    EXPECT_EQ(second.exitCode, 0) << second.Describe();
    EXPECT_FALSE(HasTemporary(bak));
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tree.ReadFile(std::string("dst/") + name), "new");
        struct stat st {};
        ASSERT_EQ(::lstat((bak + "/" + name).c_str(), &st), 0);
        EXPECT_EQ(static_cast<std::size_t>(st.st_size), kSize);
    }
    (void)::umount2(tree.Path("other").c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace tessik::e2e
