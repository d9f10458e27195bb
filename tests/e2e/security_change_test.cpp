// With --security, a change to a source entry's security information alone
// (neither its data, times nor permission bits change) reaches a mirror that
// is otherwise up to date: the run names it ("attrs"), rsync -AX then finds
// nothing left to carry, and the run after it does nothing at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

struct SecurityChange {
    const char* name;
    const char* entry;  // the entry changed, as the action line names it
    std::vector<std::string> command;  // run with the entry's path appended
    friend void PrintTo(const SecurityChange& change, std::ostream* out) { *out << change.name; }
};

const SecurityChange kChanges[] = {
    // The named user's permissions shrink inside the mask, which stays:
    // the mode says nothing of it.
    {"AccessListInsideTheMask", "file.txt", {"setfacl", "-n", "-m", "u:65534:r"}},
    {"DefaultListOnAFolder", "dir/", {"setfacl", "-d", "-m", "u:65534:rx"}},
    {"SecurityAttribute", "label.txt", {"setfattr", "-n", "security.tessik-test", "-v", "changed"}},
    // setuid travels with the access list, not with the permission bits.
    {"SetUserId", "file.txt", {"chmod", "u+s"}},
};

// The action lines of a run's or a preview's standard output, without the
// counts that close it.
std::string ActionLines(const RunResult& run) {
    std::string lines;
    std::size_t start = 0;
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = run.out.substr(start, end - start);
        for (const char* word : {"attrs ", "copy ", "update ", "delete ", "mkdir ", "backup ", "skip "})
            if (line.rfind(word, 0) == 0) lines += line + "\n";
    }
    return lines;
}

std::string ChangeName(const ::testing::TestParamInfo<SecurityChange>& info) { return info.param.name; }

class SecurityChangeTest : public ::testing::TestWithParam<SecurityChange> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "security.* attributes and other users' ACL entries need root";
        m_tree.WriteFile("src/file.txt", "data");
        m_tree.WriteFile("src/label.txt", "data");
        m_tree.MakeDir("src/dir");
        m_tree.WriteFile("src/dir/inner.txt", "data");
        const RunResult acl = RunProgram({"setfacl", "-m", "u:65534:rw", m_tree.Path("src/file.txt")});
        if (acl.exitCode != 0) GTEST_SKIP() << "the temporary folder keeps no POSIX ACLs: " << acl.Describe();
        if (::setxattr(m_tree.Path("src/label.txt").c_str(), "security.tessik-test", "first", 5, 0) != 0)
            GTEST_SKIP() << "the temporary folder's file system keeps no security.* attribute of this name";
    }

    // What rsync -AX would still carry; the key that names the
    // destination's temporaries is the destination's own.
    std::string RsyncWouldCarry() const {
        return JoinLines(RsyncChanges(m_tree.Path("src"), m_tree.Path("dst"), {},
                                      {"-goAX", "--filter=-x user.tessik.*"}));
    }

    RunResult Mirror() {
        return RunMirrorProgram({"--security", "--itemize", m_tree.Path("src"), m_tree.Path("dst")});
    }

    TempTree m_tree;
};

TEST_P(SecurityChangeTest, IsCarriedToAnUpToDateMirrorOnceAndNamed) {
    const SecurityChange& change = GetParam();
    const RunResult first = Mirror();
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    ASSERT_EQ(RsyncWouldCarry(), "");

    const std::string path = m_tree.Path("src/" + std::string(change.entry));
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    std::vector<std::string> command = change.command;
    command.push_back(path);
    const RunResult changed = RunProgram(command);
    ASSERT_EQ(changed.exitCode, 0) << changed.Describe();
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_mode & 0777, before.st_mode & 0777) << "the change must leave the permission bits alone";

    const RunResult preview =
        RunMirrorProgram({"--dry-run", "--security", m_tree.Path("src"), m_tree.Path("dst")});
    EXPECT_EQ(preview.exitCode, 0) << preview.Describe();
    EXPECT_EQ(ActionLines(preview), "attrs " + std::string(change.entry) + "\n") << preview.Describe();

    const RunResult second = Mirror();
    EXPECT_EQ(second.exitCode, 0) << second.Describe();
    EXPECT_EQ(ActionLines(second), "attrs " + std::string(change.entry) + "\n") << second.Describe();
    EXPECT_EQ(RsyncWouldCarry(), "");

    const RunResult third = Mirror();
    EXPECT_EQ(third.exitCode, 0) << third.Describe();
    EXPECT_EQ(ActionLines(third), "") << third.Describe();
}

// A destination folder keeps its owner's write bit, so its access list's
// owner entry differs from a read-only source folder's: that difference is
// the mirror's own and is never written again.
TEST_F(SecurityChangeTest, ReadOnlyFolderWithAnAccessListStaysAsItIs) {
    m_tree.MakeDir("src/locked");
    m_tree.WriteFile("src/locked/inner.txt", "data");
    const RunResult acl = RunProgram({"setfacl", "-m", "u:65534:rx", m_tree.Path("src/locked")});
    ASSERT_EQ(acl.exitCode, 0) << acl.Describe();
    ASSERT_EQ(::chmod(m_tree.Path("src/locked").c_str(), 0555), 0);
    const RunResult first = Mirror();
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    const RunResult second = Mirror();
    EXPECT_EQ(second.exitCode, 0) << second.Describe();
    EXPECT_EQ(ActionLines(second), "") << second.Describe();
    ::chmod(m_tree.Path("src/locked").c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Changes, SecurityChangeTest, ::testing::ValuesIn(kChanges), ChangeName);

}  // namespace
}  // namespace tessik::e2e
