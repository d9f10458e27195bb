// Deep trees cost time, never descriptors: a chain of folder handles, and the
// workers' cursors built on it, keep a bounded number of folders open at any
// depth, and still reach the right folder on the way down and back up,
// through handles alone.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/folder_chain.h"
#include "engine/folder_cursor.h"
#include "engine/message_text.h"
#include "engine/mirror_engine.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::TempTree;

constexpr std::size_t kDepth = 2000;
// The base, the recent levels, the spaced ones and the one being opened.
constexpr std::size_t kMostOpen = 1 + CFolderChain::kRecentLevels + CFolderChain::kMarkLevels + 1;

// Folder names of twelve characters, as in a tree far deeper than PATH_MAX.
std::string LevelName(std::size_t level) {
    std::string name = std::to_string(level);
    return "level-" + std::string(6 - name.size(), '0') + name;
}

// Makes root/level-000001/level-000002/... `depth` levels deep, a file
// "here-N" in level N, through descriptors (the path is too long for any
// call that takes one).
void MakeDeepTree(const std::string& root, std::size_t depth) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (std::size_t level = 1; level <= depth; ++level) {
        const std::string name = LevelName(level);
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(child, 0);
        fd = child;
        const int file = ::openat(fd, ("here-" + std::to_string(level)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    ::close(fd);
}

// A descriptor of level `level` of the tree at `root`; -1 when it cannot be reached.
int ReachLevel(const std::string& root, std::size_t level) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t at = 1; at <= level && fd >= 0; ++at) {
        const int child = ::openat(fd, LevelName(at).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = child;
    }
    return fd;
}

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return 0;
    while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count - 1;  // the listing's own
}

// Whether `folder` is level `level` of the tree: it holds that level's file.
bool IsLevel(const SysResult<const CFolder*>& folder, std::size_t level) {
    FileStatus status;
    return folder.ok() && GetFileStatus(**folder, "here-" + std::to_string(level), status);
}

class DeepTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_tree = new TempTree;
        MakeDeepTree(s_tree->Root(), kDepth);
    }
    static void TearDownTestSuite() {
        delete s_tree;
        s_tree = nullptr;
    }
    static TempTree* s_tree;
};
TempTree* DeepTreeTest::s_tree = nullptr;

TEST_F(DeepTreeTest, ChainHoldsABoundedNumberOfHandlesDownAndBackUp) {
    const std::size_t before = OpenDescriptors();
    CFolder base;
    ASSERT_TRUE(base.OpenRoot(s_tree->Root()).ok());
    CFolderChain chain;
    chain.Borrow(base);
    for (std::size_t level = 1; level <= kDepth; ++level) {
        ASSERT_TRUE(IsLevel(chain.Descend(LevelName(level)), level)) << "down at " << level;
        ASSERT_LE(chain.OpenHandles(), kMostOpen) << "down at " << level;
    }
    EXPECT_LE(OpenDescriptors() - before, kMostOpen);
    // Back up one level at a time, as a tree deletion climbs: each level is
    // reached again, from the nearest one still held.
    for (std::size_t level = kDepth - 1; level >= 1; --level) {
        chain.Truncate(level);
        ASSERT_TRUE(IsLevel(chain.Deepest(), level)) << "up at " << level;
        ASSERT_LE(chain.OpenHandles(), kMostOpen) << "up at " << level;
    }
    chain.Truncate(0);
    EXPECT_EQ(chain.Deepest().value_or(nullptr), &base);
    chain.Clear();
    base.Close();
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(DeepTreeTest, CursorReachesDeepAndShallowFoldersWithBoundedHandles) {
    const std::size_t before = OpenDescriptors();
    CFolderCursor cursor;
    cursor.SetRoot(s_tree->Root());
    std::string path = s_tree->Root();
    std::vector<std::string> paths{path};
    for (std::size_t level = 1; level <= kDepth; ++level) paths.push_back(path = JoinPath(path, LevelName(level)));
    // Jobs in the order a depth-first scan queues them, then a jump back to
    // a shallow folder and down again to a deep one.
    for (std::size_t level = 1; level <= kDepth; level += 7) {
        ASSERT_TRUE(IsLevel(cursor.Open(paths[level]), level)) << level;
        ASSERT_LE(OpenDescriptors() - before, 2 * kMostOpen) << level;
    }
    for (std::size_t level : {3u, 1999u, 10u, 1500u, 1u, 2000u}) {
        ASSERT_TRUE(IsLevel(cursor.Open(paths[level]), level)) << level;
        ASSERT_LE(OpenDescriptors() - before, 2 * kMostOpen) << level;
    }
    std::string name;
    EXPECT_TRUE(IsLevel(cursor.OpenParent(JoinPath(paths[1234], "here-1234"), name), 1234));
    EXPECT_EQ(name, "here-1234");
    cursor.CloseAll();
    EXPECT_EQ(OpenDescriptors(), before);
}

// A question about a file 1,200 levels down (a path of some 15,000
// characters) names it in a line that fits, the top and the end of its path
// kept.
TEST(DeepQuestionTest, AQuestionAboutADeepFileShortensItsPath) {
    constexpr std::size_t kLevel = 1200;
    TempTree source;
    MakeDeepTree(source.Root(), kLevel);
    TempTree dest;
    RunOptions options;
    options.m_strSource = source.Root();
    options.m_strDest = dest.Path("dst");
    options.m_nStartPauseMillis = 0;
    options.m_nJobs = 1;
    options.m_bSyncAtEnd = false;
    auto run = [&](test::ScriptedPrompt& prompt) {
        CMirrorEngine engine(prompt);
        engine.StartRun(options);
        // Minutes under the thread sanitizer, a second or two without it.
        for (int i = 0; i < 3000 && !engine.WaitForRunEnd(std::chrono::milliseconds(100)); ++i) {
        }
        engine.RequestStop();
        engine.JoinThreads();
        return engine.Report();
    };
    test::ScriptedPrompt first;
    ASSERT_EQ(run(first).m_end, RunEnd::Completed);

    // The source's file at the bottom changes; its copy there is immutable,
    // so its update fails and the user is asked.
    const std::string name = "here-" + std::to_string(kLevel);
    const int sourceFolder = ReachLevel(source.Root(), kLevel);
    const int file = ::openat(sourceFolder, name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "changed", 7), 7);
    ::close(file);
    ::close(sourceFolder);
    const int destFolder = ReachLevel(dest.Path("dst"), kLevel);
    const int copy = ::openat(destFolder, name.c_str(), O_RDONLY | O_CLOEXEC);
    ::close(destFolder);
    ASSERT_GE(copy, 0);
    int flags = 0;
    const bool immutable = ::ioctl(copy, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(copy, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        ::close(copy);
        GTEST_SKIP() << "no immutable files here (needs root and a file system that has them)";
    }
    test::ScriptedPrompt second({}, PromptAnswer::Ok);
    run(second);
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(copy, FS_IOC_SETFLAGS, &flags);
    ::close(copy);
    const auto questions = second.Questions();
    ASSERT_FALSE(questions.empty());
    const std::string& text = questions.front().text;
    const std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_LE(firstLine.size(), kMessageLineLimit);
    EXPECT_NE(firstLine.find("\xE2\x80\xA6"), std::string::npos) << firstLine;
    EXPECT_NE(firstLine.find(LevelName(1)), std::string::npos) << firstLine;
    EXPECT_NE(firstLine.find(LevelName(kLevel) + "/" + name), std::string::npos) << firstLine;
}

}  // namespace
}  // namespace tessik
