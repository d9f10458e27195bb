/*
 * Builds the entries of a temporary tree with plain POSIX calls and throws when a step fails, so a
 * test never goes on with a half-made tree. The constructor makes a unique root folder, and the
 * other methods resolve their relative paths against it. The destructor hands that root to
 * RemoveTreeForce, which opens up locked folders on its way down and passes over what it cannot
 * remove.
 */
#include "temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tessik::test {
namespace {

// Takes the reason from errno, so a caller whose function returns its error instead has to store
// it there first, as WriteAllocatedFile does.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void MakeParents(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

}  // namespace

TempTree::TempTree() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so afterwards pattern
    // holds the real folder name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessik-test-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("mkdtemp", pattern);
    m_root = pattern;
}

TempTree::~TempTree() { RemoveTreeForce(m_root); }

std::string TempTree::Path(const std::string& relative) const { return m_root + "/" + relative; }

void TempTree::MakeDir(const std::string& relative, mode_t mode) const {
    const std::string path = Path(relative);
    MakeParents(path);
    // A folder that already exists is accepted and just gets the new mode. The chmod is needed in
    // both cases, as mkdir's mode is cut by the umask: 0777 under umask 022 would give 0755.
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) Fail("mkdir", path);
    if (chmod(path.c_str(), mode) != 0) Fail("chmod", path);
}

void TempTree::WriteFile(const std::string& relative, const std::string& content, mode_t mode) const {
    const std::string path = Path(relative);
    MakeParents(path);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("open", path);
    if (!content.empty() && write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        close(fd);
        Fail("write", path);
    }
    close(fd);
    // Set explicitly because open ignores its mode for an existing file and applies the umask to a
    // new one.
    if (chmod(path.c_str(), mode) != 0) Fail("chmod", path);
}

void TempTree::WriteSparseFile(const std::string& relative, std::uint64_t size) const {
    const std::string path = Path(relative);
    MakeParents(path);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("open", path);
    // Growing the empty file this way writes no data, so its whole length is a hole.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        Fail("ftruncate", path);
    }
    close(fd);
}

void TempTree::WriteAllocatedFile(const std::string& relative, std::uint64_t size) const {
    const std::string path = Path(relative);
    MakeParents(path);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("open", path);
    // posix_fallocate returns its error number and leaves errno unset, hence the copy into errno
    // before Fail.
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    close(fd);
    if (error != 0) {
        errno = error;
        Fail("posix_fallocate", path);
    }
}

void TempTree::MakeLink(const std::string& target, const std::string& relative) const {
    const std::string path = Path(relative);
    MakeParents(path);
    if (symlink(target.c_str(), path.c_str()) != 0) Fail("symlink", path);
}

void TempTree::MakeFifo(const std::string& relative) const {
    const std::string path = Path(relative);
    MakeParents(path);
    if (mkfifo(path.c_str(), 0644) != 0) Fail("mkfifo", path);
}

void TempTree::SetTimes(const std::string& relative, std::int64_t seconds, long nanoseconds) const {
    const std::string path = Path(relative);
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    // Without the flag a link's target would get the times instead of the link itself.
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) Fail("utimensat", path);
}

std::string TempTree::ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in) Fail("read", Path(relative));
    std::ostringstream out;
    // For an empty file this sets the stream's failbit, but str() still returns the empty string.
    out << in.rdbuf();
    return out.str();
}

bool TempTree::Exists(const std::string& relative) const {
    struct stat st;
    return lstat(Path(relative).c_str(), &st) == 0;
}

struct stat Lstat(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) Fail("lstat", path);
    return st;
}

// The mask drops the file type: 0100644, a regular file, becomes 0644.
mode_t ModeOf(const std::string& path) { return Lstat(path).st_mode & 07777; }

namespace {

// Empties the folder `fd` whatever its entries' permission bits, through
// descriptors, so that no depth of the tree is too deep to remove.
void EmptyFolderAt(int fd) {
    // closedir also closes the descriptor it was given, so it gets a duplicate; fd is still needed
    // for the calls below.
    DIR* dir = fdopendir(dup(fd));
    if (dir == nullptr) return;
    // The names are gathered before anything is deleted, as removing entries during readdir could
    // upset the listing.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // An owner without read, write and search permission could not list the folder or
            // delete from it, so a 0000 folder would stay behind.
            fchmodat(fd, name.c_str(), 0700, 0);
            const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                EmptyFolderAt(sub);
                close(sub);
            }
            // Comes after the recursion, since only an empty folder can be removed.
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, name.c_str(), 0);
        }
    }
}

}  // namespace

void RemoveTreeForce(const std::string& path) {
    struct stat st;
    // A missing path counts as removed, so a test may delete its own root early.
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            EmptyFolderAt(fd);
            close(fd);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace tessik::test
