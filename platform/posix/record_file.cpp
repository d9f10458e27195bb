// Record files and the state folder on POSIX.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_ops.h"

namespace tessik {
namespace {

bool WriteAll(int fd, std::string_view bytes, std::uint64_t offset, bool atOffset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = atOffset ? ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                              static_cast<off_t>(offset + done))
                                   : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

CRecordFile::~CRecordFile() { Close(); }

bool CRecordFile::Open(const std::string& path, Create how) {
    Close();
    // Never O_APPEND: Linux then puts every pwrite at the end too, and the
    // header could not be mended in place. Each Append writes at the file's
    // own position, which only this object moves.
    const int flags = how == Create::New ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
                                         : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK;
    // Opened without waiting: a FIFO that no one reads fails at once (ENXIO)
    // instead of holding the run up for ever; writes then wait as usual.
    const int fd = ::open(path.c_str(), flags, how == Create::New ? 0600 : 0666);
    if (fd < 0) return false;
    if (how != Create::New) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_handle = fd;
    m_nSize = 0;
    return true;
}

bool CRecordFile::Append(std::string_view bytes) {
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    if (!WriteAll(static_cast<int>(m_handle), bytes, 0, false)) return false;
    m_nSize += bytes.size();
    return true;
}

bool CRecordFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    return WriteAll(static_cast<int>(m_handle), bytes, offset, true);
}

bool CRecordFile::Flush() {
    if (!IsOpen()) return true;
    // A terminal or pipe named by --log-file has nothing to push.
    if (::fdatasync(static_cast<int>(m_handle)) == 0 || errno == EINVAL || errno == EROFS) return true;
    return false;
}

void CRecordFile::Close() {
    if (!IsOpen()) return;
    ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

std::string ProgramStateFolder() {
    // As XDG asks of every program: a relative value is ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        return JoinPath(state, "tessik");
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return JoinPath(JoinPath(JoinPath(home, ".local"), "state"), "tessik");
}

bool CreateFolderPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::string_view parent = ParentFolder(path);
    if (!parent.empty() && parent != path && !CreateFolderPath(std::string(parent))) return false;
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

}  // namespace tessik
