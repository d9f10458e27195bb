// The chunked file object: what it refuses to open, and chunk copies in the
// kernel, through the buffer, and when the disk fills up.
#include "platform/file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"

// copy_file_range is interposed so that a test can make the kernel refuse,
// fail, answer 0 or copy short; everything else goes to the real call.
namespace {

// Checks how CFile opens, creates, reads, writes and copies, using real files, links, FIFOs and
// folders. The interposed copy_file_range obeys the shared g_fault, which the fixture resets
// before and after each test, so a test chooses how the kernel answers. CopyFile repeats
// CopyChunkTo until it returns 0 and hands back the chunk sizes, which tests compare along with
// the content. Opens that might block, and the one that gives up root, run in a forked child that
// reports through its exit code. FullDiskTest adds a tiny mounted file system to the same fixture.
struct KernelCopyFault {
    int failWith = 0;          // every call fails with this errno
    // Calls are counted from 0, so 1 lets the first call through and fails from the second on; -1
    // and 0 both fail from the start.
    int failAfterCalls = -1;   // ... but only from this call on (-1: from the first)
    bool answerZero = false;   // every call claims end of file
    std::size_t cap = 0;       // each call copies at most this much (0: no cap)
    // Counts refused calls too, which lets a test see whether the kernel was asked again after a
    // refusal.
    int calls = 0;
};
KernelCopyFault g_fault;

}  // namespace

extern "C" ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset,
                                   size_t length, unsigned int flags) {
    static const auto real = reinterpret_cast<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>(
        ::dlsym(RTLD_NEXT, "copy_file_range"));
    const int call = g_fault.calls++;
    // An error takes precedence over answerZero and cap, so a capped copy can run normally for
    // some calls and then fail.
    if (g_fault.failWith != 0 && call >= g_fault.failAfterCalls) {
        errno = g_fault.failWith;
        return -1;
    }
    if (g_fault.answerZero) return 0;
    // Copying less than asked is a legal answer of the real call, so the caller has to continue
    // from where it stopped.
    if (g_fault.cap != 0) length = std::min(length, g_fault.cap);
    return real(in, inOffset, out, outOffset, length, flags);
}

namespace tessik {
namespace {

using test::TempTree;

constexpr std::size_t kChunk = 8u << 20;

std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    // The first term repeats every 256 bytes; the second adds one every 4093 bytes, so that blocks
    // differ from each other. Byte 0 is 0 but byte 4096 is 1, so a page written at the wrong place
    // is noticed.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
    return data;
}

// Runs `body` in a child that an alarm ends if it blocks; its exit code, or
// -1 when it had to be killed.
int InChild(const std::function<int()>& body) {
    // A failed expectation inside the child would not reach the parent's results, so `body` has to
    // say everything with its exit code. The child leaves through _exit, so the fixture's
    // destructors run only in the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The alarm ends the child by a signal and not by an exit, which is what makes a blocked call
    // come out as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky: 0100600
    // becomes 0600.
    return st.st_mode & 07777;
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { g_fault = KernelCopyFault{}; }
    void TearDown() override { g_fault = KernelCopyFault{}; }

    // Copies `from` to `to` chunk by chunk, the way the engine does.
    std::vector<std::size_t> CopyFile(const std::string& from, const std::string& to) {
        CFile source;
        CFile dest;
        const SysStatus opened = source.OpenRead(from);
        // ASSERT_ macros return without a value and so cannot be used in a method that returns the
        // chunks.
        EXPECT_TRUE(opened.ok()) << opened;
        const SysStatus created = dest.OpenCreate(to);
        EXPECT_TRUE(created.ok()) << created;
        std::vector<std::size_t> chunks;
        for (;;) {
            const SysResult<std::size_t> n = source.CopyChunkTo(dest, buffer.data(), kChunk);
            EXPECT_TRUE(n.ok()) << n.status();
            // The final 0 is not recorded, so an empty file gives an empty list.
            if (!n.ok() || *n == 0) break;
            EXPECT_LE(*n, kChunk);
            chunks.push_back(*n);
        }
        // Closing can be the moment when a delayed write error is reported, so its result counts
        // as part of the copy.
        EXPECT_TRUE(dest.Close().ok());
        EXPECT_TRUE(source.Close().ok());
        return chunks;
    }

    TempTree tree;
    // Filled with a known byte, so a test can tell from the contents whether a copy went through
    // the buffer.
    std::vector<char> buffer = std::vector<char>(kChunk, '\x5a');
};

TEST_F(FileTest, OpenReadRefusesAnythingButARegularFile) {
    tree.WriteFile("file", "x");
    tree.MakeDir("dir");
    tree.MakeLink("file", "link");
    tree.MakeFifo("fifo");
    struct Case {
        std::string path;
        int error;
    };
    // The link fails with ELOOP although its target is a regular file, so it is not followed. A
    // FIFO without a writer would make a plain open for reading wait, yet it has to be refused at
    // once like the folder and the device.
    const Case cases[] = {
        {tree.Path("link"), ELOOP},
        {tree.Path("dir"), EINVAL},
        {tree.Path("fifo"), EINVAL},
        {"/dev/null", EINVAL},
        {tree.Path("missing"), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // In a child, so that a FIFO that blocked would end the child and
        // not the test program.
        const int code = InChild([&] {
            CFile file;
            const SysStatus opened = file.OpenRead(c.path);
            if (opened.ok()) return 10;
            return opened.code() == c.error && opened.path() == c.path && opened.operation() == "open" ? 0 : 11;
        });
        EXPECT_EQ(code, 0) << "-1: blocked, 10: opened, 11: wrong error";
    }
}

TEST_F(FileTest, OpenReadOfARegularFileReadsItAll) {
    tree.WriteFile("file", "abcdef");
    CFile file;
    ASSERT_TRUE(file.OpenRead(tree.Path("file")).ok());
    EXPECT_EQ(file.GetLength(), 6u);
    char data[16] = {};
    // Asking for more than the file holds gives the 6 bytes there are and is no error; the next
    // read returns 0 for the end of the file.
    EXPECT_EQ(file.Read(data, sizeof data), 6u);
    EXPECT_EQ(std::string(data, 6), "abcdef");
    EXPECT_EQ(file.Read(data, sizeof data), 0u);
    EXPECT_TRUE(file.Close().ok());
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, OpenCreateMakesAPrivateFileAndEmptiesAnOldOne) {
    CFile created;
    ASSERT_TRUE(created.OpenCreate(tree.Path("new")).ok());
    ASSERT_TRUE(created.Write("data", 4).ok());
    ASSERT_TRUE(created.Close().ok());
    EXPECT_EQ(ModeOf(tree.Path("new")), 0600u);
    EXPECT_EQ(tree.ReadFile("new"), "data");

    // Starts out readable by everyone, so opening it has to take those rights away as well as
    // empty it.
    tree.WriteFile("old", "old content", 0644);
    CFile emptied;
    ASSERT_TRUE(emptied.OpenCreate(tree.Path("old")).ok());
    EXPECT_EQ(emptied.GetLength(), 0u);
    EXPECT_EQ(ModeOf(tree.Path("old")), 0600u) << "a half-written copy is never readable by others";
    EXPECT_TRUE(emptied.Close().ok());
}

TEST_F(FileTest, OpenCreateNeverFollowsALinkNorBlocksOnAFifo) {
    tree.WriteFile("target", "keep me", 0644);
    tree.MakeLink("target", "link");
    tree.MakeLink("nowhere", "dangling");
    tree.MakeFifo("fifo");
    tree.MakeDir("dir");
    struct Case {
        const char* name;
        int error;
    };
    // ENXIO is what a non-blocking open for writing gives on a FIFO that nobody reads. The
    // dangling link must fail like the other one, because following it would create "nowhere".
    const Case cases[] = {{"link", ELOOP}, {"dangling", ELOOP}, {"fifo", ENXIO}, {"dir", EISDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tree.Path(c.name);
        const int code = InChild([&] {
            CFile file;
            const SysStatus created = file.OpenCreate(path);
            if (created.ok()) return 10;
            return created.code() == c.error && created.path() == path && created.operation() == "create" ? 0 : 11;
        });
        EXPECT_EQ(code, 0) << "-1: blocked, 10: opened, 11: wrong error";
    }
    // Shows that the refusal came before any harm: the link's target was not emptied.
    EXPECT_EQ(tree.ReadFile("target"), "keep me");
    EXPECT_FALSE(tree.Exists("nowhere"));
}

TEST_F(FileTest, OpenReadOfAFileWithoutReadPermissionFails) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to make a file another user may not read";
    tree.WriteFile("secret", "x", 0600);
    // Lets other users pass through the tree's root, so that the refusal comes from the file's own
    // 0600.
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
    const int code = InChild([&] {
        // The group goes first, since a process that has given up root may no longer change it.
        // All three IDs are set, so there is no way back, which is why this runs in a child.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) return 2;
        CFile file;
        const SysStatus opened = file.OpenRead(tree.Path("secret"));
        return opened.kind() == FailureKind::NoPermission && opened.code() == EACCES ? 0 : 1;
    });
    if (code == 2) GTEST_SKIP() << "cannot drop to an unprivileged user";
    EXPECT_EQ(code, 0);
}

TEST_F(FileTest, ChunkCopyKeepsTheExactContent) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kChunk, kChunk + 1, 2 * kChunk + 12345}) {
        SCOPED_TRACE(size);
        const std::string data = Pattern(size);
        tree.WriteFile("src", data);
        const auto chunks = CopyFile(tree.Path("src"), tree.Path("dst"));
        // Rounds up: size 0 gives 0 chunks, 8'388'608 gives 1, 8'388'609 gives 2, and the largest
        // size gives 3.
        EXPECT_EQ(chunks.size(), (size + kChunk - 1) / kChunk) << "every chunk but the last is full";
        // Compares inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
        EXPECT_TRUE(tree.ReadFile("dst") == data);
    }
}

// A file with holes is copied region by region: the data lands where it
// was, the holes stay holes (so the copy takes the source's blocks, not its
// length), and a file that ends in a hole keeps its whole length. Through
// the buffer too, where the kernel refuses to copy.
TEST_F(FileTest, HolesStayHoles) {
    constexpr off_t kMiB = off_t{1} << 20;
    struct Region {
        off_t at;
        std::size_t size;
    };
    struct Case {
        const char* what;
        off_t length;
        std::vector<Region> data;
    };
    // The regions are placed against the 8 MiB chunks: in the last case the chunks from 8 to 16
    // MiB and from 24 to 32 MiB are all hole, and the final region crosses the boundary at 40 MiB.
    // The 5000 bytes at the end of the third case start in the middle of a page.
    const Case cases[] = {
        {"only a hole", 24 * kMiB, {}},
        {"data, then a hole to the end", 24 * kMiB, {{0, 4096}}},
        {"a hole, then data to the end", 20 * kMiB, {{20 * kMiB - 5000, 5000}}},
        {"holes between data", 48 * kMiB, {{0, 3 * kMiB}, {20 * kMiB + 4096, 12345}, {36 * kMiB, 12 * kMiB}}},
    };
    for (const bool kernel : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kernel ? "" : ", through the buffer"));
            g_fault = KernelCopyFault{};
            // Refuses every kernel copy, so the same cases have to keep their holes when the data
            // goes through the buffer.
            if (!kernel) g_fault.failWith = EXDEV;
            tree.WriteSparseFile("src", static_cast<std::uint64_t>(c.length));
            const int fd = ::open(tree.Path("src").c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            for (const Region& r : c.data)
                ASSERT_EQ(::pwrite(fd, Pattern(r.size).data(), r.size, r.at), static_cast<ssize_t>(r.size));
            ::close(fd);
            const struct stat source = test::Lstat(tree.Path("src"));
            // st_blocks counts units of 512 bytes whatever the file system's block size, so 24 MiB
            // without holes is at least 49'152. A source that already takes its full length can
            // prove nothing.
            if (source.st_blocks * 512 >= c.length) GTEST_SKIP() << "this file system keeps no holes";

            ::unlink(tree.Path("dst").c_str());
            const auto chunks = CopyFile(tree.Path("src"), tree.Path("dst"));
            std::uint64_t total = 0;
            for (std::size_t n : chunks) total += n;
            // Holes count towards the returned sizes: the file that is only a hole still adds up
            // to 25'165'824 bytes.
            EXPECT_EQ(total, static_cast<std::uint64_t>(c.length));
            const struct stat copy = test::Lstat(tree.Path("dst"));
            EXPECT_EQ(copy.st_size, c.length);
            // Allows 64 blocks, or 32 KiB, for a copy that is laid out differently; a filled hole
            // of several megabytes is far above that.
            EXPECT_LE(copy.st_blocks, source.st_blocks + 64) << "the holes were filled";
            EXPECT_TRUE(tree.ReadFile("dst") == tree.ReadFile("src"));
        }
    }
}

TEST_F(FileTest, ShortKernelCopiesStillFillTheChunk) {
    // An odd 4103 bytes per call, so a full chunk takes at least 2045 calls and the offsets soon
    // stop being aligned. The caller must still see one chunk of 8 MiB and one of 100 bytes.
    g_fault.cap = 4096 + 7;
    const std::string data = Pattern(kChunk + 100);
    tree.WriteFile("src", data);
    const auto chunks = CopyFile(tree.Path("src"), tree.Path("dst"));
    EXPECT_EQ(chunks, (std::vector<std::size_t>{kChunk, 100}));
    EXPECT_TRUE(tree.ReadFile("dst") == data);
}

TEST_F(FileTest, RefusedKernelCopyFallsBackToTheBuffer) {
    struct Case {
        const char* what;
        int error;
        int from;
        bool zero;
    };
    // All of these mean that the kernel will not do the copy, not that the copy failed. A 0 while
    // bytes remain belongs here too; taken as the end of the file it would leave an empty copy
    // that looks complete.
    const Case cases[] = {
        {"other file system", EXDEV, 0, false},
        {"not supported", EOPNOTSUPP, 0, false},
        {"no such call", ENOSYS, 0, false},
        {"invalid pair", EINVAL, 0, false},
        {"not permitted at first", EPERM, 0, false},
        {"claims end of file", 0, 0, true},
        {"refused after a first chunk", EXDEV, 1, false},
    };
    const std::string data = Pattern(2 * kChunk + 3);
    tree.WriteFile("src", data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fault = KernelCopyFault{};
        g_fault.failWith = c.error;
        g_fault.failAfterCalls = c.from;
        g_fault.answerZero = c.zero;
        // Wipes what the previous case left, since its last three bytes would otherwise satisfy
        // the check on the buffer below.
        std::fill(buffer.begin(), buffer.end(), '\x5a');
        const auto chunks = CopyFile(tree.Path("src"), tree.Path("dst"));
        EXPECT_EQ(chunks, (std::vector<std::size_t>{kChunk, kChunk, 3}));
        EXPECT_TRUE(tree.ReadFile("dst") == data);
        // The last chunk went through the buffer.
        EXPECT_EQ(std::string(buffer.data(), 3), data.substr(2 * kChunk));
        // The refusal has to be remembered across chunks: with `from` 0, one call at most is
        // allowed for the whole three-chunk copy.
        EXPECT_LE(g_fault.calls, c.from + 1) << "the kernel is not asked again once it refused";
    }
}

TEST_F(FileTest, FailedKernelCopyFailsWithItsCodeOnTheSideItBelongsTo) {
    struct Case {
        const char* what;
        int error;
        int from;
        bool destination;  // the failure names the file written
    };
    // EPERM is a failure only after the kernel has already copied something; on the first call it
    // counts as a refusal. Running out of space or quota belongs to the file written, the other
    // errors name the source.
    const Case cases[] = {{"input/output error", EIO, 0, false},
                          {"disk full", ENOSPC, 0, true},
                          {"quota used up", EDQUOT, 0, true},
                          {"not permitted later", EPERM, 1, false}};
    tree.WriteFile("src", Pattern(3 * 4096));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fault = KernelCopyFault{};
        g_fault.failWith = c.error;
        g_fault.failAfterCalls = c.from;
        // Splits the 12'288 bytes into three kernel calls. With `from` 1, the first call copies
        // 4096 bytes and the second fails in the middle of the chunk.
        g_fault.cap = 4096;
        CFile source;
        CFile dest;
        ASSERT_TRUE(source.OpenRead(tree.Path("src")).ok());
        ASSERT_TRUE(dest.OpenCreate(tree.Path("dst")).ok());
        std::optional<SysStatus> failure;
        // Bytes copied before the error may be returned first, so the failure may come on a later
        // call. The limit ends the loop if no failure ever comes.
        for (int i = 0; i < 4 && !failure; ++i) {
            const SysResult<std::size_t> n = source.CopyChunkTo(dest, buffer.data(), kChunk);
            if (!n.ok()) failure = n.status();
        }
        ASSERT_TRUE(failure.has_value()) << "no failure";
        EXPECT_EQ(failure->code(), c.error);
        EXPECT_EQ(failure->operation(), "copy");
        EXPECT_EQ(failure->path(), tree.Path(c.destination ? "dst" : "src"));
    }
}

TEST_F(FileTest, CopyToAnotherFileSystemKeepsTheExactContent) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/dev/shm/tessik-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm to copy to";
    const std::string other = pattern;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kChunk + 1}) {
        SCOPED_TRACE(size);
        const std::string data = Pattern(size);
        tree.WriteFile("src", data);
        const auto chunks = CopyFile(tree.Path("src"), other + "/dst");
        EXPECT_EQ(chunks.size(), (size + kChunk - 1) / kChunk);
        CFile back;
        ASSERT_TRUE(back.OpenRead(other + "/dst").ok());
        // One byte more than expected, so that a copy that is too long is noticed. It also keeps
        // the first read from asking for 0 bytes when the size is 0.
        std::string copy(size + 1, '\0');
        std::size_t got = 0;
        for (;;) {
            const SysResult<std::size_t> n = back.Read(copy.data() + got, copy.size() - got);
            ASSERT_TRUE(n.ok()) << n.status();
            if (*n == 0) break;
            got += *n;
        }
        copy.resize(got);
        EXPECT_TRUE(copy == data);
    }
    // This folder lies outside the fixture's tree, so the test removes it itself.
    test::RemoveTreeForce(other);
}

// A small file system of its own, so that the disk really fills up.
class FullDiskTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        tree.MakeDir("small");
        mount = tree.Path("small");
        // Mounting needs privileges the test run may not have. Skipping here in SetUp keeps the
        // test body from running on the ordinary disk.
        if (::mount("tessik-test", mount.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs: " << SystemErrorText(errno);
        mounted = true;
    }
    void TearDown() override {
        // TearDown also runs after a skip, hence the flag. Detaching works even if something on
        // the mount is still open, and it comes before the fixture's destructor reaches the tree
        // that holds the mount point.
        if (mounted) ::umount2(mount.c_str(), MNT_DETACH);
        FileTest::TearDown();
    }
    std::string mount;
    bool mounted = false;
};

TEST_F(FullDiskTest, WriteFailsWithNoSpace) {
    CFile file;
    ASSERT_TRUE(file.OpenCreate(mount + "/big").ok());
    // 256 KiB into 64 KiB: the system may accept the first part, but Write must still report the
    // whole request as failed.
    const std::string data = Pattern(256 * 1024);
    const SysStatus written = file.Write(data.data(), data.size());
    EXPECT_EQ(written.code(), ENOSPC);
    EXPECT_EQ(written.kind(), FailureKind::NoSpace);
    EXPECT_EQ(written.operation(), "write");
    EXPECT_EQ(written.path(), mount + "/big");
}

TEST_F(FullDiskTest, ChunkCopyFailsWithNoSpaceOnTheDestination) {
    // Lies in the tree outside the mount, so only the destination can run out of space.
    tree.WriteFile("src", Pattern(256 * 1024));
    CFile source;
    CFile dest;
    ASSERT_TRUE(source.OpenRead(tree.Path("src")).ok());
    ASSERT_TRUE(dest.OpenCreate(mount + "/big").ok());
    for (;;) {
        const SysResult<std::size_t> n = source.CopyChunkTo(dest, buffer.data(), kChunk);
        // Chunks that were partly copied before the disk filled up are accepted; only a failure or
        // the end of the file leaves the loop.
        if (n.ok() && *n > 0) continue;
        ASSERT_FALSE(n.ok()) << "the whole file fitted";
        EXPECT_EQ(n.code(), ENOSPC);
        // The call is made on the source object, yet the error has to name the destination, since
        // that is the side without space.
        EXPECT_EQ(n.status().path(), mount + "/big");
        break;
    }
}

}  // namespace
}  // namespace tessik
