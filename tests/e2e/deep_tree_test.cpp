// Trees of many levels are mirrored, purged and deleted whole at the common
// default of 1,024 descriptors: the program raises its own limit, and its
// workers keep a bounded number of folders open however deep the tree.
// The trees are made and compared through descriptors: their paths are far
// longer than any call that takes a path allows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr std::size_t kFileEvery = 10;

std::string LevelName(std::size_t level) {
    std::string name = std::to_string(level);
    return "level-" + std::string(6 - name.size(), '0') + name;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

Fd OpenFolder(int at, const std::string& name) {
    return Fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// root/level-000001/.../level-<depth>, a file "f" every kFileEvery levels.
void MakeDeepTree(const std::string& root, std::size_t depth) {
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    Fd at = OpenFolder(AT_FDCWD, root);
    ASSERT_GE(at.get(), 0);
    for (std::size_t level = 1; level <= depth; ++level) {
        ASSERT_EQ(::mkdirat(at.get(), LevelName(level).c_str(), 0755), 0) << level;
        Fd child = OpenFolder(at.get(), LevelName(level));
        ASSERT_GE(child.get(), 0) << level;
        at = std::move(child);
        if (level % kFileEvery != 0) continue;
        const std::string text = "level " + std::to_string(level);
        Fd file(::openat(at.get(), "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_EQ(::write(file.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
}

// The folder at level `depth` of the tree at `root`, reached one name at a time.
Fd Reach(const std::string& root, std::size_t depth) {
    Fd at = OpenFolder(AT_FDCWD, root);
    for (std::size_t level = 1; level <= depth && at.get() >= 0; ++level) at = OpenFolder(at.get(), LevelName(level));
    return at;
}

std::vector<std::string> Names(int folder) {
    std::vector<std::string> names;
    const int copy = ::dup(folder);
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Content(int folder, const std::string& name) {
    Fd file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string text;
    char buffer[256];
    for (ssize_t n; file.get() >= 0 && (n = ::read(file.get(), buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// The first way in which the tree at `dest` differs from the one at `source`
// (names, kinds and file contents), "" when it mirrors it. `where` is the
// depth reached, for the message.
std::string FirstDifference(int source, int dest, std::size_t where = 0) {
    const std::vector<std::string> names = Names(source);
    if (names != Names(dest)) return "the entries differ at depth " + std::to_string(where);
    for (const std::string& name : names) {
        struct stat s {};
        struct stat d {};
        if (::fstatat(source, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstatat(dest, name.c_str(), &d, AT_SYMLINK_NOFOLLOW) != 0 || (s.st_mode & S_IFMT) != (d.st_mode & S_IFMT))
            return name + " differs in kind at depth " + std::to_string(where);
        if (S_ISDIR(s.st_mode)) {
            Fd sourceChild = OpenFolder(source, name);
            Fd destChild = OpenFolder(dest, name);
            std::string inner = FirstDifference(sourceChild.get(), destChild.get(), where + 1);
            if (!inner.empty()) return inner;
        } else if (Content(source, name) != Content(dest, name)) {
            return name + " differs in content at depth " + std::to_string(where);
        }
    }
    return "";
}

std::string FirstDifference(const std::string& source, const std::string& dest) {
    Fd s = OpenFolder(AT_FDCWD, source);
    Fd d = OpenFolder(AT_FDCWD, dest);
    if (s.get() < 0 || d.get() < 0) return "a tree cannot be opened";
    return FirstDifference(s.get(), d.get());
}

// Moves the folder at level `level` of the tree out of it, into `attic`.
void MoveOut(const std::string& root, std::size_t level, const std::string& attic) {
    Fd holder = Reach(root, level - 1);
    ASSERT_GE(holder.get(), 0);
    ASSERT_EQ(::renameat(holder.get(), LevelName(level).c_str(), AT_FDCWD, attic.c_str()), 0) << std::strerror(errno);
}

struct DeepCase {
    std::size_t depth;
    int jobs;
};
void PrintTo(const DeepCase& row, std::ostream* os) { *os << row.depth << " levels, " << row.jobs << " jobs"; }

class DeepTreeTest : public ::testing::TestWithParam<DeepCase> {
protected:
    void SetUp() override {
        // This test's own walks hold two descriptors per level.
        struct rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        if (limit.rlim_max < 4 * GetParam().depth + 64)
            GTEST_SKIP() << "the hard descriptor limit (" << limit.rlim_max << ") is too low to compare the trees";
        limit.rlim_cur = limit.rlim_max;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }

    // tessik-mirror with its soft descriptor limit at the common default.
    RunResult Mirror(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"prlimit", "--nofile=1024:", MirrorPath(), "--quiet", "--no-sync",
                                      "--jobs=" + std::to_string(GetParam().jobs)};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, 240);
    }
};

TEST_P(DeepTreeTest, MirroredPurgedAndDeletedAtTheDefaultLimit) {
    const std::size_t depth = GetParam().depth;
    TempTree tree;
    MakeDeepTree(tree.Path("src"), depth);
    const std::string files = std::to_string(depth / kFileEvery);

    RunResult first = Mirror({tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(first.exitCode, 0) << first.Describe();
    EXPECT_EQ(first.LastOutLine(), "checked " + files + ", to copy " + files + ", copied " + files)
        << first.Describe();
    EXPECT_EQ(FirstDifference(tree.Path("src"), tree.Path("dst")), "");

    // A file where the destination has a deep folder: the folder goes whole.
    MoveOut(tree.Path("src"), 10, tree.Path("attic"));
    {
        Fd holder = Reach(tree.Path("src"), 9);
        Fd file(::openat(holder.get(), LevelName(10).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_GE(file.get(), 0);
    }
    RunResult replace = Mirror({tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(replace.exitCode, 0) << replace.Describe();
    EXPECT_EQ(FirstDifference(tree.Path("src"), tree.Path("dst")), "");

    // The deep part comes back under another name, and goes again: the
    // purge deletes it whole.
    {
        Fd holder = Reach(tree.Path("src"), 9);
        ASSERT_EQ(::renameat(AT_FDCWD, tree.Path("attic").c_str(), holder.get(), "back"), 0);
    }
    RunResult again = Mirror({tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(again.exitCode, 0) << again.Describe();
    EXPECT_EQ(FirstDifference(tree.Path("src"), tree.Path("dst")), "");
    {
        Fd holder = Reach(tree.Path("src"), 9);
        ASSERT_EQ(::renameat(holder.get(), "back", AT_FDCWD, tree.Path("attic").c_str()), 0);
    }
    RunResult purge = Mirror({"--delete", "--force", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(purge.exitCode, 0) << purge.Describe();
    EXPECT_EQ(FirstDifference(tree.Path("src"), tree.Path("dst")), "");
}

// What the end of the run names from deep in a tree (here a FIFO passed
// over, 1,200 levels and some 15,000 characters down) fits a line: the top
// and the end of its path kept, the middle left out.
TEST(DeepTreeMessageTest, APathOfThousandsOfCharactersIsShortenedInTheMiddle) {
    TempTree tree;
    MakeDeepTree(tree.Path("src"), 1200);
    {
        Fd bottom = Reach(tree.Path("src"), 1200);
        ASSERT_EQ(::mkfifoat(bottom.get(), "pipe", 0644), 0);
    }
    RunResult run = RunMirrorProgram({"--quiet", "--no-sync", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(run.exitCode, 1) << run.Describe().substr(0, 2000);
    const std::size_t at = run.err.find("tessik-mirror: passed over ");
    ASSERT_NE(at, std::string::npos) << run.err.substr(0, 2000);
    const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_LE(line.size(), 1000u);
    EXPECT_NE(line.find(tree.Path("src") + "/" + LevelName(1) + "/"), std::string::npos) << line;
    EXPECT_NE(line.find("\xE2\x80\xA6"), std::string::npos) << line;
    EXPECT_NE(line.find(LevelName(1200) + "/pipe: FIFOs, sockets and devices are not copied"), std::string::npos)
        << line;
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepTreeTest,
                         ::testing::Values(DeepCase{600, 1}, DeepCase{600, 8}, DeepCase{2000, 1}, DeepCase{2000, 8}),
                         [](const auto& row) {
                             return std::to_string(row.param.depth) + "Levels" + std::to_string(row.param.jobs) +
                                    "Jobs";
                         });

}  // namespace
}  // namespace tessik::e2e
