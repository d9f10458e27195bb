// Interrupt and termination stop a run as "EXIT" does: the file being copied
// is removed, the program ends soon after, with exit status 3.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// An allocated source is made at once and reads fast, while its copy is
// written out in full: long enough to be caught in the middle. (A sparse one
// would be copied as the hole it is, in no time.)
constexpr std::uint64_t kHugeSize = 4ull << 30;

struct SignalCase {
    const char* name;
    int signo;
};
void PrintTo(const SignalCase& row, std::ostream* os) { *os << row.name; }


// The bytes written so far under the temporary names in `folder`; -1 when
// there is no temporary.
long long TemporaryBytes(const std::string& folder) {
    long long bytes = -1;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return bytes;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name.rfind(".tessik~", 0) == 0 && lstat((folder + "/" + name).c_str(), &st) == 0)
            bytes = std::max<long long>(bytes, 0) + st.st_size;
    }
    closedir(dir);
    return bytes;
}

class StopSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignalTest, SignalInTheMiddleOfALargeFileRemovesIt) {
    TempTree tree;
    tree.WriteAllocatedFile("src/huge", kHugeSize);
    tree.MakeDir("dst");

    bool sent = false;
    RunOptions options;
    options.timeoutSeconds = 120;
    options.onTick = [&](pid_t pid, const std::string&) {
        // The copy is written under a temporary name beside its real one.
        if (!sent && TemporaryBytes(tree.Path("dst")) > 0) {
            kill(pid, GetParam().signo);
            sent = true;
        }
    };
    RunResult run = RunMirror({"--quiet", tree.Path("src"), tree.Path("dst")}, options);
    ASSERT_TRUE(sent) << "the copy never began: " << run.Describe();
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_FALSE(tree.Exists("dst/huge")) << "nothing cut short stands under its real name";
    EXPECT_EQ(TemporaryBytes(tree.Path("dst")), -1) << "the file cut short is removed";
    EXPECT_NE(run.err.find("stopped by signal"), std::string::npos) << run.Describe();
    EXPECT_EQ(run.LastOutLine(), "checked 1, to copy 1, copied 0") << run.Describe();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"Terminate", SIGTERM}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tessik::e2e
