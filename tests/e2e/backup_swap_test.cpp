// An unprivileged user who owns the folder that holds the backup folder
// swaps the backup folder for a link to a folder only root may write, again
// and again once a purge has begun moving entries into it: the run holds the
// backup folder it opened, so nothing ever lands in the linked folder.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr uid_t kNobody = 65534;

// Forks the attacker: as nobody, exchanges `top`/bak with a link to
// `target` every few milliseconds until it is killed.
pid_t StartSwapping(const std::string& top, const std::string& target) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) ::_exit(2);
    const std::string link = top + "/lnk";
    if (::symlink(target.c_str(), link.c_str()) != 0) ::_exit(3);
    const std::string bak = top + "/bak";
    for (;;) {
        (void)::renameat2(AT_FDCWD, bak.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        ::usleep(2000);  // the attack's pace: the run meets both the folder and the link
    }
}

bool HoldsAnything(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool any = false;
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") any = true;
    ::closedir(dir);
    return any;
}

int EntriesIn(const TempTree& tree, const std::string& relative, int files) {
    int there = 0;
    for (int i = 0; i < files; ++i) there += tree.Exists(relative + "/f" + std::to_string(i)) ? 1 : 0;
    return there;
}

TEST(BackupSwapTest, NothingLandsInAFolderSwappedInForTheBackupFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "the attacker is another user: it needs root to set up";
    constexpr int kFiles = 8000;
    TempTree tree;
    tree.WriteFile("src/keep", "keep");
    for (int i = 0; i < kFiles; ++i) tree.WriteFile("dst/f" + std::to_string(i), "x");
    tree.MakeDir("top/bak");
    tree.MakeDir("secret", 0700);
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
    ASSERT_EQ(::chown(tree.Path("top").c_str(), kNobody, kNobody), 0);

    // The swaps begin once the first entries stand in the backup folder.
    pid_t attacker = -1;
    ProcessOptions options;
    options.onTick = [&](pid_t, const std::string&) {
        if (attacker < 0 && HoldsAnything(tree.Path("top/bak")))
            attacker = StartSwapping(tree.Path("top"), tree.Path("secret"));
    };
    const RunResult run = RunMirrorProgram(
        {"--delete", "--force", "--backup-dir=" + tree.Path("top/bak"), tree.Path("src"), tree.Path("dst")}, options);
    if (attacker < 0) GTEST_SKIP() << "the purge ended before the swaps could begin: " << run.Describe();
    ::kill(attacker, SIGKILL);
    int status = 0;
    ::waitpid(attacker, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the attacker could not start: " << WEXITSTATUS(status);

    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(EntriesIn(tree, "secret", kFiles), 0) << run.Describe();
    // Each entry is either still in the destination or in the backup
    // folder the run opened (under one of the two names the swaps give it).
    const struct stat bak = test::Lstat(tree.Path("top/bak"));
    const std::string held = S_ISDIR(bak.st_mode) ? "top/bak" : "top/lnk";
    EXPECT_EQ(EntriesIn(tree, "dst", kFiles) + EntriesIn(tree, held, kFiles), kFiles) << run.Describe();
}

}  // namespace
}  // namespace tessik::e2e
