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

SysStatus CRecordFile::Open(const std::string& path, Create how) {
    Close();
    // Never O_APPEND: Linux then puts every pwrite at the end too, and the
    // header could not be mended in place. Each Append writes at the file's
    // own position, which only this object moves.
    const int flags = how == Create::New ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
                                         : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK;
    // Opened without waiting: a FIFO that no one reads fails at once (ENXIO)
    // instead of holding the run up for ever; writes then wait as usual.
    const int fd = ::open(path.c_str(), flags, how == Create::New ? 0600 : 0666);
    if (fd < 0) return LastErrorStatus("open", path);
    if (how != Create::New) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_handle = fd;
    m_nSize = 0;
    m_strPath = path;
    return {};
}

SysStatus CRecordFile::Append(std::string_view bytes) {
    if (!IsOpen()) return SysStatus::Failure(EBADF, "write", m_strPath);
    if (!WriteAll(static_cast<int>(m_handle), bytes, 0, false)) return LastErrorStatus("write", m_strPath);
    m_nSize += bytes.size();
    return {};
}

SysStatus CRecordFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (!IsOpen()) return SysStatus::Failure(EBADF, "write", m_strPath);
    if (!WriteAll(static_cast<int>(m_handle), bytes, offset, true)) return LastErrorStatus("write", m_strPath);
    return {};
}

SysStatus CRecordFile::Flush() {
    if (!IsOpen()) return {};
    // A terminal or pipe named by --log-file has nothing to push.
    if (::fdatasync(static_cast<int>(m_handle)) == 0 || errno == EINVAL || errno == EROFS) return {};
    return LastErrorStatus("flush", m_strPath);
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

SysStatus CreateFolderPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return SysStatus::OfKind(FailureKind::NotFolder, "make folder", path);
    }
    if (errno != ENOENT) return LastErrorStatus("make folder", path);
    const std::string_view parent = ParentFolder(path);
    if (!parent.empty() && parent != path) {
        if (SysStatus above = CreateFolderPath(std::string(parent)); !above.ok()) return above;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return LastErrorStatus("make folder", path);
    // Made here or meanwhile by another: it must stand as a folder now.
    if (::stat(path.c_str(), &st) != 0) return LastErrorStatus("make folder", path);
    if (!S_ISDIR(st.st_mode)) return SysStatus::OfKind(FailureKind::NotFolder, "make folder", path);
    return {};
}

}  // namespace tessik
