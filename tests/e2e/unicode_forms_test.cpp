// Mirroring onto a destination that takes the composed and the decomposed
// Unicode forms of a name for one name (HFS+, NAS shares that serve Macs),
// here a FUSE stand-in (stand_ins/form_stand_in.cpp) over a folder of the
// test's own: in its HFS+ manner it stores every name decomposed, in its
// APFS manner it keeps the form a name was made with. A name written
// composed in the source (as Linux programs write "café") is found there in
// either form: a second run changes nothing, two source names that differ in
// form alone are mirrored once, and a rename that changes the form alone is
// carried without a deletion.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/kernel_waits.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"
#include "support/temp_tree.h"
#include "platform/folder.h"
#include "platform/volume_caps.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// "café" with the é as one code point, and as an e with a combining acute accent.
const std::string kCafeComposed = "caf\xc3\xa9";
const std::string kCafeDecomposed = "cafe\xcc\x81";
// "Résumé", both ways.
const std::string kResumeComposed = "R\xc3\xa9sum\xc3\xa9";
const std::string kResumeDecomposed = "Re\xcc\x81sume\xcc\x81";

enum class Manner { StoresDecomposed, KeepsForm };

// The stand-in mounted for a test's lifetime; WhyNot() says why it could not be.
class FormStandIn {
public:
    explicit FormStandIn(Manner manner) {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = "no /dev/fuse here";
            return;
        }
        if (!test::RunningAsRoot()) {
            m_why = "mounting a FUSE file system needs root";
            return;
        }
        m_tree.MakeDir("backing");
        m_tree.MakeDir("mnt");
        m_mount = m_tree.Path("mnt");
        std::vector<std::string> argv{TESSIK_FORM_STAND_IN};
        if (manner == Manner::KeepsForm) argv.push_back("--preserve");
        argv.push_back(m_tree.Path("backing"));
        argv.push_back(m_mount);
        m_daemon = fork();
        if (m_daemon == 0) {
            std::vector<char*> args;
            for (std::string& arg : argv) args.push_back(arg.data());
            args.push_back(nullptr);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execv(args[0], args.data());
            _exit(127);
        }
        if (!test::AwaitMountTable([this] { return IsMounted(); }, std::chrono::seconds(5)))
            m_why = "the stand-in did not mount";
    }
    ~FormStandIn() {
        if (m_daemon <= 0) return;
        if (IsMounted()) std::system(("umount '" + m_mount + "' >/dev/null 2>&1 || umount -l '" + m_mount + "'").c_str());
        if (test::AwaitChildEnd(m_daemon, std::chrono::seconds(5))) return;
        kill(m_daemon, SIGKILL);
        waitpid(m_daemon, nullptr, 0);
    }
    FormStandIn(const FormStandIn&) = delete;
    FormStandIn& operator=(const FormStandIn&) = delete;

    const std::string& WhyNot() const { return m_why; }
    const std::string& Root() const { return m_mount; }
    std::string Path(const std::string& relative) const { return m_mount + "/" + relative; }

private:
    bool IsMounted() const {
        struct stat mounted {};
        struct stat parent {};
        return stat(m_mount.c_str(), &mounted) == 0 && stat(m_tree.Root().c_str(), &parent) == 0 &&
               mounted.st_dev != parent.st_dev;
    }

    TempTree m_tree;
    std::string m_mount;
    std::string m_why;
    pid_t m_daemon = 0;
};


// What each manner holds of a name made in `composed` or `decomposed` form.
std::string StoredForm(Manner manner, const std::string& made, const std::string& decomposed) {
    return manner == Manner::StoresDecomposed ? decomposed : made;
}

const char* MannerName(const ::testing::TestParamInfo<Manner>& param) {
    return param.param == Manner::StoresDecomposed ? "StoresDecomposed" : "KeepsForm";
}

class UnicodeFormsTest : public ::testing::TestWithParam<Manner> {};

// What the probe learns there, with its scratch folder and, in a plan that
// writes nothing, from the folder's own entries.
TEST_P(UnicodeFormsTest, ProbeLearnsHowTheStandInTakesForms) {
    FormStandIn volume(GetParam());
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    const bool decomposes = GetParam() == Manner::StoresDecomposed;
    CFolder folder;
    ASSERT_TRUE(folder.OpenRoot(volume.Root()).ok());
    const VolumeCaps caps = ProbeVolume(folder, ".probe-scratch");
    EXPECT_TRUE(caps.m_bFoldsForm);
    EXPECT_EQ(caps.m_bDecomposesNames, decomposes);
    EXPECT_FALSE(caps.m_bFoldsCase);
    EXPECT_TRUE(ListNames(volume.Root()).empty()) << "the scratch folder was left";

    // A plan writes nothing: a decomposed name that is found composed too shows it.
    TempTree local;
    local.WriteFile("src/" + kCafeDecomposed, "x");
    ASSERT_EQ(RunMirrorProgram({"--quiet", local.Path("src"), volume.Root()}).exitCode, 0);
    const VolumeCaps looked = ProbeVolume(folder, "");
    EXPECT_TRUE(looked.m_bFoldsForm);
    EXPECT_TRUE(looked.m_bDecomposesNames);
    EXPECT_EQ(ListNames(volume.Root()), std::vector<std::string>{kCafeDecomposed});
}

TEST_P(UnicodeFormsTest, SecondDeleteRunAfterAFirstMirrorChangesNothing) {
    FormStandIn volume(GetParam());
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/" + kCafeComposed + ".txt", "menu");
    tree.WriteFile("src/" + kResumeComposed + "/na\xc3\xafve.txt", "naive");  // naïve, composed
    tree.WriteFile("src/plain.txt", "plain");
    const std::string dest = volume.Path("dst");
    const RunResult first = RunMirrorProgram({"--delete", "--quiet", tree.Path("src"), dest});
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    const std::string cafe = StoredForm(GetParam(), kCafeComposed, kCafeDecomposed) + ".txt";
    const std::string resume = StoredForm(GetParam(), kResumeComposed, kResumeDecomposed);
    ASSERT_EQ(ListNames(dest), (std::vector<std::string>{resume, cafe, "plain.txt"}));

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("run " + std::to_string(pass + 2));
        const RunResult again = RunMirrorProgram({"--delete", "--force", "--itemize", tree.Path("src"), dest});
        EXPECT_EQ(again.exitCode, 0) << again.Describe();
        EXPECT_EQ(again.out, again.LastOutLine() + "\n") << again.Describe();
        EXPECT_EQ(again.err, "") << again.Describe();
    }
    EXPECT_EQ(ListNames(dest), (std::vector<std::string>{resume, cafe, "plain.txt"}));
    EXPECT_EQ(ReadWhole(dest + "/" + cafe), "menu");
}

// The source (a local folder, which tells the forms apart) holds both: the first in listing
// order is mirrored on every run, the other is named with both forms.
TEST_P(UnicodeFormsTest, BothFormsOfANameAreMirroredOnceAndTheOtherIsNamed) {
    FormStandIn volume(GetParam());
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/" + kCafeComposed, "composed");
    tree.WriteFile("src/" + kCafeDecomposed, "decomposed");
    tree.WriteFile("src/" + kResumeComposed + "/a.txt", "a");
    tree.WriteFile("src/" + kResumeDecomposed + "/b.txt", "b");
    const std::string dest = volume.Path("dst");
    std::string firstErr;
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("run " + std::to_string(pass + 1));
        const RunResult run = RunMirrorProgram({"--delete", "--force", "--quiet", "--itemize", tree.Path("src"), dest});
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        // Which one is kept follows the source's listing order.
        const std::string composedKept = "the destination does not tell " + kCafeDecomposed +
                                         " (decomposed) from " + kCafeComposed +
                                         " (composed), the same name in two Unicode forms";
        const std::string decomposedKept = "the destination does not tell " + kCafeComposed + " (composed) from " +
                                           kCafeDecomposed + " (decomposed), the same name in two Unicode forms";
        EXPECT_TRUE(run.err.find(composedKept) != std::string::npos ||
                    run.err.find(decomposedKept) != std::string::npos)
            << run.Describe();
        EXPECT_NE(run.err.find(kResumeComposed), std::string::npos) << run.Describe();
        if (pass == 0) firstErr = run.err;
        EXPECT_EQ(run.err, firstErr);
        if (pass > 0) {
            EXPECT_EQ(run.out, run.LastOutLine() + "\n") << run.Describe();
        }
    }
    EXPECT_EQ(ListNames(dest).size(), 2u);
}

// A form-only rename in the source: where the destination keeps forms, the
// rename is carried as one; where it stores names decomposed, its entry
// already bears the name as it can. Nothing is deleted or copied again.
TEST_P(UnicodeFormsTest, RenameThatChangesTheFormAloneIsCarried) {
    FormStandIn volume(GetParam());
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/" + kCafeDecomposed + ".txt", "menu");
    tree.WriteFile("src/" + kResumeDecomposed + "/one.txt", "1");
    const std::string dest = volume.Path("dst");
    ASSERT_EQ(RunMirrorProgram({"--delete", "--quiet", tree.Path("src"), dest}).exitCode, 0);
    ASSERT_EQ(rename(tree.Path("src/" + kCafeDecomposed + ".txt").c_str(), tree.Path("src/" + kCafeComposed + ".txt").c_str()), 0);
    ASSERT_EQ(rename(tree.Path("src/" + kResumeDecomposed).c_str(), tree.Path("src/" + kResumeComposed).c_str()), 0);

    const RunResult run = RunMirrorProgram({"--delete", "--force", "--itemize", tree.Path("src"), dest});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    // No action line before the counters: nothing deleted, nothing copied.
    EXPECT_EQ(run.out, run.LastOutLine() + "\n") << run.Describe();
    const std::string cafe = StoredForm(GetParam(), kCafeComposed, kCafeDecomposed) + ".txt";
    const std::string resume = StoredForm(GetParam(), kResumeComposed, kResumeDecomposed);
    EXPECT_EQ(ListNames(dest), (std::vector<std::string>{resume, cafe}));
    EXPECT_EQ(ListNames(dest + "/" + resume), std::vector<std::string>{"one.txt"});
    EXPECT_EQ(ReadWhole(dest + "/" + cafe), "menu");

    const RunResult again = RunMirrorProgram({"--delete", "--force", "--itemize", tree.Path("src"), dest});
    EXPECT_EQ(again.exitCode, 0) << again.Describe();
    EXPECT_EQ(again.out, again.LastOutLine() + "\n") << again.Describe();
}

INSTANTIATE_TEST_SUITE_P(Manners, UnicodeFormsTest,
                         ::testing::Values(Manner::StoresDecomposed, Manner::KeepsForm), MannerName);

}  // namespace
}  // namespace tessik::e2e
