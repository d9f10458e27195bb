// The chunked file object on POSIX.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/posix_entry.h"

namespace tessik {

namespace {

// Keeps only a regular file open: a FIFO opened without O_NONBLOCK could
// block for ever, a device must never be read. O_NONBLOCK means nothing for
// a regular file, so it stays set. Fills `st` with the file's status.
bool KeepRegularOnly(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// The status of the open `fd`, from statx where the kernel has it (it alone
// knows the birth time: `birth` is 0 where it is not known) and from fstat
// where it has not or a sandbox bars it. False on failure, the reason in errno.
bool ReadOpenStatus(int fd, struct stat& st, std::int64_t& birth) {
    struct statx sx {};
    birth = 0;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        st = {};
        st.st_mode = static_cast<mode_t>(sx.stx_mode);
        st.st_size = static_cast<off_t>(sx.stx_size);
        st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
        st.st_mtim.tv_sec = static_cast<time_t>(sx.stx_mtime.tv_sec);
        st.st_atim.tv_sec = static_cast<time_t>(sx.stx_atime.tv_sec);
        if ((sx.stx_mask & STATX_BTIME) != 0) birth = sx.stx_btime.tv_sec;
        return true;
    }
    if (errno != ENOSYS && errno != EPERM) return false;
    return ::fstat(fd, &st) == 0;
}

void CloseKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// The errors with which copy_file_range says that it cannot copy between
// these two files at all, rather than that the copy failed.
bool KernelRefusesPair(int code, bool firstCall) {
    switch (code) {
        case EXDEV:
        case EINVAL:
        case ENOSYS:
        case EOPNOTSUPP:
        case ETXTBSY:
            return true;
        case EPERM:
            return firstCall;
        default:
            return false;
    }
}

// The errors of a kernel copy that belong to the file written rather than
// the one read: a copy that fails with one names the destination.
bool FailsTheWriter(int code) {
    switch (code) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EROFS:
            return true;
        default:
            return false;
    }
}

}  // namespace

CFile::~CFile() {
    if (m_fd >= 0) CloseKeepingErrno(m_fd);
}

void CFile::Reset(std::string path) {
    if (m_fd >= 0) CloseKeepingErrno(m_fd);
    m_fd = -1;
    m_strPath = std::move(path);
    m_bKernelCopy = true;
    m_bKernelCopied = false;
    m_bAtEnd = false;
    m_bLastChunkHole = false;
    m_bHoles = false;
    m_bMarkedSparse = false;
    m_nOpenLength = 0;
}

SysStatus CFile::LastError(const char* operation) const {
    const int code = errno;  // first thing: the status below allocates
    return SysStatus::Failure(code, operation, m_strPath);
}

SysStatus CFile::AdoptForReading(int fd) {
    if (fd < 0) return LastError("open");
    // The one status read serves the kind check, the length, the holes and
    // the status the copy gives its destination (the OpenRead with a status).
    struct stat st {};
    std::int64_t birth = 0;
    if (!ReadOpenStatus(fd, st, birth)) {
        SysStatus failure = LastError("open");
        ::close(fd);
        return failure;
    }
    if (!S_ISREG(st.st_mode)) {  // as KeepRegularOnly
        ::close(fd);
        return SysStatus::Failure(EINVAL, "open", m_strPath);
    }
    m_fd = fd;
    m_nOpenLength = static_cast<std::uint64_t>(st.st_size);
    // A file that takes fewer blocks than its length has holes (or is
    // compressed, which the data regions then tell).
    m_bHoles = static_cast<std::uint64_t>(st.st_blocks) * 512 < m_nOpenLength;
    m_openStatus = {};
    m_openStatus.m_mtime = st.st_mtim.tv_sec;
    m_openStatus.m_atime = st.st_atim.tv_sec != 0 ? st.st_atim.tv_sec : st.st_mtim.tv_sec;
    m_openStatus.m_ctime = birth != 0 ? birth : st.st_mtim.tv_sec;
    m_openStatus.m_size = m_nOpenLength;
    m_openStatus.m_mode = posix::TravellingMode(st.st_mode);
    m_nOpenMode = static_cast<std::uint32_t>(st.st_mode);
    return {};
}

// A device that took a file's place is refused once opened; O_NOCTTY keeps
// a terminal among them from becoming the program's controlling terminal.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

SysStatus CFile::OpenRead(const std::string& path) {
    Reset(path);
    return AdoptForReading(::open(path.c_str(), kReadFlags));
}

SysStatus CFile::OpenRead(const CFolder& folder, const std::string& name) {
    Reset(folder.PathOf(name));
    if (!posix::CheckName(name)) return LastError("open");
    return AdoptForReading(::openat(posix::FolderFd(folder), name.c_str(), kReadFlags));
}

SysStatus CFile::OpenRead(const CFolder& folder, const std::string& name, FileStatus& status) {
    if (SysStatus opened = OpenRead(folder, name); !opened.ok()) return opened;
    status = m_openStatus;
    status.m_attribute =
        static_cast<std::uint8_t>(posix::AttributeWord(static_cast<mode_t>(m_nOpenMode), name) & kAttrStatusMask);
    status.m_kind = EntryKind::File;
    return {};
}

SysStatus CFile::CreateNew(const CFolder& folder, const std::string& name) {
    Reset(folder.PathOf(name));
    if (!posix::CheckName(name)) return LastError("create");
    // O_EXCL with O_CREAT never follows a link and never opens what is
    // there, so no FIFO or device can be met.
    const int fd = ::openat(posix::FolderFd(folder), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return LastError("create");
    m_fd = fd;
    m_nOpenLength = 0;
    return {};
}

SysStatus CFile::OpenCreate(const std::string& path) {
    Reset(path);
    // O_NONBLOCK so that a FIFO at the path fails or is refused at once
    // instead of waiting for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0600);
    if (fd < 0) return LastError("create");
    struct stat st {};
    if (!KeepRegularOnly(fd, st)) {
        SysStatus failure = LastError("create");
        ::close(fd);
        return failure;
    }
    // An existing file that is emptied keeps its old permission bits; make it
    // private as a new one would be until its status is written, so that a
    // private source is never readable half-written. Where we may not (not
    // the owner), the file keeps its bits.
    if ((st.st_mode & 07777) != 0600) {
        const int saved = errno;
        (void)::fchmod(fd, 0600);
        errno = saved;
    }
    m_fd = fd;
    m_nOpenLength = static_cast<std::uint64_t>(st.st_size);
    return {};
}

std::optional<std::uint64_t> CFile::GetLength() const {
    if (m_fd < 0) return std::nullopt;
    return m_nOpenLength;  // read by the fstat that vouched for the file at open
}

SysResult<std::size_t> CFile::Read(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, count);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return LastError("read");
    }
}

SysResult<std::size_t> CFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::pread(m_fd, buffer, count, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return LastError("read");
    }
}

SysStatus CFile::SyncToDisk() {
    while (::fdatasync(m_fd) != 0) {
        if (errno != EINTR) return LastError("sync");
    }
    return {};
}

void CFile::DropCachedPages() noexcept {
    // Clean pages only go: the caller has synced the file first.
    (void)::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
}

SysStatus CFile::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::write(m_fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError("write");
        }
        // A regular file takes at least one byte or says why not; a write
        // that stores nothing means the disk is full.
        if (n == 0) return SysStatus::Failure(ENOSPC, "write", m_strPath);
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return {};
}

SysResult<std::size_t> CFile::SkipHole(CFile& dest, std::size_t& count) {
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    off_t data = pos < 0 ? -1 : ::lseek(m_fd, pos, SEEK_DATA);
    if (data < 0) {
        if (pos < 0 || errno != ENXIO) {
            // No data regions to be had here: a plain copy from where we are.
            m_bHoles = false;
            if (pos >= 0) (void)::lseek(m_fd, pos, SEEK_SET);
            return std::size_t{0};
        }
        // No data after `pos`: the rest of the file, as long as it is now,
        // is one hole.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) return LastError("status");
        data = std::max(st.st_size, pos);
    }
    if (data == pos) {
        const off_t hole = ::lseek(m_fd, pos, SEEK_HOLE);
        // The hole's errno is read before the seek back can change it.
        const int holeError = hole < 0 ? errno : 0;
        if (::lseek(m_fd, pos, SEEK_SET) < 0) return LastError("seek");
        if (hole < 0) {
            // At the end of the file (ENXIO) nothing is left; another error
            // says the regions cannot be told: a plain copy goes on.
            if (holeError == ENXIO) {
                m_bAtEnd = true;
            } else {
                m_bHoles = false;
            }
            return std::size_t{0};
        }
        if (hole == pos) {
            m_bAtEnd = true;
            return std::size_t{0};
        }
        count = static_cast<std::size_t>(std::min<off_t>(hole - pos, static_cast<off_t>(count)));
        return std::size_t{0};
    }
    const off_t step = std::min<off_t>(data - pos, static_cast<off_t>(count));
    // Both files move past the hole; the destination's length covers it,
    // so a file that ends in a hole has its whole length.
    if (::lseek(m_fd, pos + step, SEEK_SET) < 0) return LastError("seek");
    if (::lseek(dest.m_fd, pos + step, SEEK_SET) < 0) return dest.LastError("seek");
    if (::ftruncate(dest.m_fd, pos + step) != 0) return dest.LastError("truncate");
    return static_cast<std::size_t>(step);
}

SysResult<std::size_t> CFile::CopyData(CFile& dest, void* buffer, std::size_t count) {
    std::size_t total = 0;
    while (m_bKernelCopy && total < count) {
        const ssize_t n = ::copy_file_range(m_fd, nullptr, dest.m_fd, nullptr, count - total, 0);
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            m_bKernelCopied = true;
            continue;
        }
        if (n == 0) {
            if (total > 0 || m_bKernelCopied) {
                m_bAtEnd = true;
                return total;
            }
            // Some file systems (procfs, sysfs, FUSE) answer 0 for a file
            // that has data: only a plain read can tell end of file apart.
            m_bKernelCopy = false;
            break;
        }
        if (errno == EINTR) continue;
        if (const int code = errno; !KernelRefusesPair(code, !m_bKernelCopied))
            return SysStatus::Failure(code, "copy", FailsTheWriter(code) ? dest.m_strPath : m_strPath);
        m_bKernelCopy = false;
        if (total > 0) return total;
    }
    if (total > 0) return total;
    return CopyThroughBuffer(dest, buffer, count);
}

SysStatus CFile::Close() {
    if (m_fd < 0) return {};
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return LastError("close");
    return {};
}

}  // namespace tessik
