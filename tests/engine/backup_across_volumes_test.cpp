// Kept copies moved into a backup folder on another volume, with several
// copy workers: the move copies each entry whole, and where the kernel
// cannot copy between the two files the bytes go through a buffer. Each
// worker's copies must go through its own buffer, or the kept copies (and
// the new ones) take each other's bytes.
//
// Another volume is made by interposition: renameat2 into the backup folder
// says EXDEV, and copy_file_range refuses every pair, as it does between
// most pairs of file systems. Everything else goes to the real calls.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace {

struct VolumeFault {
    std::atomic<bool> kernelRefuses{false};  // copy_file_range fails with EXDEV
    // renameat2 into a folder at or below this path fails with EXDEV.
    std::string otherVolume;
    std::atomic<bool> otherVolumeSet{false};
    // Reads of a regular file at or below this path meet the end of the
    // file halfway through it, as if it had shrunk meanwhile.
    std::string shortFiles;
    std::atomic<bool> shortFilesSet{false};
    // While a file at or below the first of a pair is read, the second may
    // not stand: each time it does, `seenEarly` counts it.
    std::vector<std::pair<std::string, std::string>> notYet;
    std::atomic<bool> watchSet{false};
    std::atomic<int> seenEarly{0};
};
VolumeFault g_volume;

std::string FolderPathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool IsAtOrBelow(const std::string& path, const std::string& root) {
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

bool OnOtherVolume(int folderFd) {
    return g_volume.otherVolumeSet && IsAtOrBelow(FolderPathOf(folderFd), g_volume.otherVolume);
}

}  // namespace

extern "C" ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                                   unsigned int flags) {
    static const auto real = reinterpret_cast<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>(
        ::dlsym(RTLD_NEXT, "copy_file_range"));
    if (g_volume.kernelRefuses) {
        errno = EXDEV;
        return -1;
    }
    return real(in, inOffset, out, outOffset, length, flags);
}

extern "C" int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags) {
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(::dlsym(RTLD_NEXT, "renameat2"));
    if (OnOtherVolume(toFd) != OnOtherVolume(fromFd)) {
        errno = EXDEV;
        return -1;
    }
    return real(fromFd, from, toFd, to, flags);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(::dlsym(RTLD_NEXT, "read"));
    if (g_volume.watchSet) {
        const std::string path = FolderPathOf(fd);
        struct stat st {};
        for (const auto& [original, kept] : g_volume.notYet)
            if (IsAtOrBelow(path, original) && ::lstat(kept.c_str(), &st) == 0) ++g_volume.seenEarly;
    }
    if (g_volume.shortFilesSet && IsAtOrBelow(FolderPathOf(fd), g_volume.shortFiles)) {
        struct stat st {};
        const off_t pos = ::lseek(fd, 0, SEEK_CUR);
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pos >= 0) {
            const off_t half = st.st_size / 2;
            if (pos >= half) return 0;
            count = std::min<size_t>(count, static_cast<size_t>(half - pos));
        }
    }
    return real(fd, buffer, count);
}

namespace tessik {
namespace {

using namespace std::chrono_literals;

// Bytes that differ from file to file and from place to place, so a chunk
// copied into the wrong file shows.
std::string Content(int file, int version, std::size_t size) {
    const std::uint64_t seed = (static_cast<std::uint64_t>(file) << 32) | static_cast<std::uint32_t>(version);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = (seed + i) * 0x9E3779B97F4A7C15u;
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

std::string Name(int file) { return "f" + std::to_string(file); }

// The files below `relative` with their contents, keyed by their paths.
std::map<std::string, std::string> Files(const test::TempTree& tree, const std::string& relative) {
    std::map<std::string, std::string> files;
    const std::string root = tree.Path(relative);
    std::vector<std::string> folders{relative};
    while (!folders.empty()) {
        const std::string folder = folders.back();
        folders.pop_back();
        DIR* dir = ::opendir(tree.Path(folder).c_str());
        if (dir == nullptr) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "/" + name;
            if (S_ISDIR(test::Lstat(tree.Path(path)).st_mode))
                folders.push_back(path);
            else
                files[path] = tree.ReadFile(path);
        }
        ::closedir(dir);
    }
    return files;
}

class BackupAcrossVolumes : public ::testing::Test {
protected:
    void SetUp() override {
        g_volume.otherVolume = m_tree.Path("bak");
        g_volume.otherVolumeSet = true;
        g_volume.kernelRefuses = true;
    }
    void TearDown() override {
        g_volume.kernelRefuses = false;
        g_volume.otherVolumeSet = false;
    }

    // Runs the engine over src and dst with `jobs` workers and the backup
    // folder bak; false when it did not end within two minutes.
    bool Run(int jobs, test::ScriptedPrompt& prompt, RunReport& report, bool purge = false) {
        CMirrorEngine engine(prompt);
        RunOptions options;
        options.m_strSource = m_tree.Path("src");
        options.m_strDest = m_tree.Path("dst");
        options.m_strBackupDir = m_tree.Path("bak");
        options.m_bDeleteExtra = purge;
        options.m_nStartPauseMillis = 0;
        options.m_nJobs = jobs;
        engine.StartRun(options);
        bool ended = false;
        for (int i = 0; i < 1200 && !ended; ++i) ended = engine.WaitForRunEnd(100ms);
        if (!ended) engine.RequestStop();
        engine.JoinThreads();
        report = engine.Report();
        return ended;
    }

    test::TempTree m_tree;
};

constexpr int kFiles = 64;
constexpr std::size_t kSize = 3u << 20;

// Every file of dst changed in src: each old copy goes into bak as the new
// one takes its place.
TEST_F(BackupAcrossVolumes, EachWorkerCopiesThroughItsOwnBuffer) {
    for (int i = 0; i < kFiles; ++i) {
        m_tree.WriteFile("dst/" + Name(i), Content(i, 1, kSize));
        m_tree.SetTimes("dst/" + Name(i), 1000);
        m_tree.WriteFile("src/" + Name(i), Content(i, 2, kSize));
        m_tree.SetTimes("src/" + Name(i), 2000);
    }
    m_tree.MakeDir("bak");
    test::ScriptedPrompt prompt;
    RunReport report;
    ASSERT_TRUE(Run(8, prompt, report));
    EXPECT_EQ(report.m_end, RunEnd::Completed);
    EXPECT_TRUE(prompt.Questions().empty());
    int wrongKept = 0;
    int wrongNew = 0;
    for (int i = 0; i < kFiles; ++i) {
        if (m_tree.ReadFile("bak/" + Name(i)) != Content(i, 1, kSize)) ++wrongKept;
        if (m_tree.ReadFile("dst/" + Name(i)) != Content(i, 2, kSize)) ++wrongNew;
    }
    EXPECT_EQ(wrongKept, 0) << "kept copies with wrong bytes";
    EXPECT_EQ(wrongNew, 0) << "new copies with wrong bytes";
}

// Purges that move whole folders across, in several folders at once, while
// the workers copy new files beside them: every file arrives whole.
TEST_F(BackupAcrossVolumes, PurgedFoldersArriveWhole) {
    auto old = [](int folder, int tree, int file) {
        return "s" + std::to_string(folder) + "/old" + std::to_string(tree) + "/" + Name(file);
    };
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 4; ++k) m_tree.WriteFile("dst/" + old(i, j, k), Content(i * 8 + j, k, kSize));
        m_tree.WriteFile("src/s" + std::to_string(i) + "/new", Content(i, 9, kSize));
    }
    m_tree.MakeDir("bak");
    test::ScriptedPrompt prompt;
    RunReport report;
    ASSERT_TRUE(Run(8, prompt, report, /*purge=*/true));
    EXPECT_EQ(report.m_end, RunEnd::Completed);
    int wrong = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_FALSE(m_tree.Exists("dst/" + old(i, j, 0)));
            for (int k = 0; k < 4; ++k)
                if (m_tree.ReadFile("bak/" + old(i, j, k)) != Content(i * 8 + j, k, kSize)) ++wrong;
        }
        if (m_tree.ReadFile("dst/s" + std::to_string(i) + "/new") != Content(i, 9, kSize)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "files with wrong bytes";
}

// A kept copy stands under its real name in the backup folder only once it
// is complete: a run killed in the middle of a move leaves no part of it
// there under that name.
TEST_F(BackupAcrossVolumes, NothingStandsUnderItsRealNameUntilItIsComplete) {
    m_tree.WriteFile("dst/gone", Content(1, 1, kSize));
    m_tree.WriteFile("dst/gonedir/inner", Content(2, 1, kSize));
    m_tree.WriteFile("dst/gonedir/sub/deep", Content(3, 1, kSize));
    m_tree.WriteFile("src/changed", "new");
    m_tree.WriteFile("dst/changed", Content(4, 1, kSize));
    m_tree.SetTimes("dst/changed", 1000);
    m_tree.MakeDir("bak");
    g_volume.notYet.clear();
    for (const char* name : {"gone", "gonedir", "changed"})
        g_volume.notYet.emplace_back(m_tree.Path(std::string("dst/") + name), m_tree.Path(std::string("bak/") + name));
    g_volume.seenEarly = 0;
    g_volume.watchSet = true;
    test::ScriptedPrompt prompt;
    RunReport report;
    const bool ended = Run(1, prompt, report, /*purge=*/true);
    g_volume.watchSet = false;
    ASSERT_TRUE(ended);
    EXPECT_EQ(report.m_end, RunEnd::Completed);
    EXPECT_EQ(g_volume.seenEarly, 0) << "a kept copy stood under its real name before it was complete";
    EXPECT_EQ(m_tree.ReadFile("bak/gone"), Content(1, 1, kSize));
    EXPECT_EQ(m_tree.ReadFile("bak/gonedir/inner"), Content(2, 1, kSize));
    EXPECT_EQ(m_tree.ReadFile("bak/gonedir/sub/deep"), Content(3, 1, kSize));
    EXPECT_EQ(m_tree.ReadFile("bak/changed"), Content(4, 1, kSize));
}

// What the move copied falls short of the length read at open: the
// original stays where it was, nothing of it is left in the backup folder,
// and the user is told the move failed and why.
TEST_F(BackupAcrossVolumes, ShortCopyKeepsTheOriginal) {
    struct Case {
        const char* what;
        const char* entry;  // below dst: the one entry that the run moves into bak
        bool purge;
    };
    const Case cases[] = {
        {"an old copy replaced", "f", false},
        {"a file purged", "gone", true},
        {"a folder purged", "gonedir", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        tree.MakeDir("bak");
        tree.MakeDir("src");
        if (c.purge) {
            tree.WriteFile("dst/gone", Content(1, 1, 1 << 16));
            tree.WriteFile("dst/gonedir/inner", Content(2, 1, 1 << 16));
            tree.WriteFile("dst/gonedir/sub/deep", Content(3, 1, 1 << 16));
        } else {
            tree.WriteFile("src/f", "new content");
            tree.SetTimes("src/f", 2000);
            tree.WriteFile("dst/f", Content(0, 1, 1 << 16));
            tree.SetTimes("dst/f", 1000);
        }
        const std::map<std::string, std::string> before = Files(tree, "dst");
        g_volume.otherVolume = tree.Path("bak");
        g_volume.shortFiles = tree.Path("dst/" + std::string(c.entry));
        g_volume.shortFilesSet = true;

        test::ScriptedPrompt prompt({}, PromptAnswer::Ok);
        CMirrorEngine engine(prompt);
        RunOptions options;
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        options.m_strBackupDir = tree.Path("bak");
        options.m_bDeleteExtra = c.purge;
        options.m_nStartPauseMillis = 0;
        options.m_nJobs = 1;
        engine.StartRun(options);
        bool ended = false;
        for (int i = 0; i < 600 && !ended; ++i) ended = engine.WaitForRunEnd(100ms);
        engine.RequestStop();
        engine.JoinThreads();
        g_volume.shortFilesSet = false;
        ASSERT_TRUE(ended);

        // What the move could not copy whole stays as it was; the backup
        // folder holds nothing of it.
        const std::map<std::string, std::string> after = Files(tree, "dst");
        const std::string moved = "dst/" + std::string(c.entry);
        for (const auto& [path, content] : before) {
            if (path != moved && path.rfind(moved + "/", 0) != 0) continue;
            SCOPED_TRACE(path);
            const auto kept = after.find(path);
            EXPECT_TRUE(kept != after.end() && kept->second == content);
        }
        EXPECT_FALSE(tree.Exists("bak/" + std::string(c.entry)));
        const auto questions = prompt.Questions();
        ASSERT_FALSE(questions.empty());
        EXPECT_NE(questions.front().text.find("Can't Move " + tree.Path(moved)),
                  std::string::npos)
            << questions.front().text;
        EXPECT_NE(questions.front().text.find("changed size while it was copied"), std::string::npos)
            << questions.front().text;
    }
}

}  // namespace
}  // namespace tessik
