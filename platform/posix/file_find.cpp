// Directory listing on POSIX: opendir/readdir with one entry read ahead.
#include "platform/file_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_ops.h"
#include "platform/posix/posix_entry.h"

namespace tessik {

namespace {

struct Entry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

}  // namespace

struct CFileFind::Impl {
    DIR* dir = nullptr;
    std::string path;
    SysStatus failure;

    bool hasAhead = false;
    Entry ahead;

    bool hasCurrent = false;
    Entry current;
    // The current entry's status, read at most once and only when asked for.
    bool statDone = false;
    bool statOk = false;
    struct stat st {};

    // Reads the next entry into `ahead`; false at the end or on failure.
    bool ReadAhead() {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) failure = LastErrorStatus("list", path);
            hasAhead = false;
            return false;
        }
        ahead.name = entry->d_name;
        ahead.type = entry->d_type;
        hasAhead = true;
        return true;
    }

    const struct stat* Status() {
        if (!hasCurrent) return nullptr;
        if (!statDone) {
            statDone = true;
            statOk = dir != nullptr
                         ? ::fstatat(::dirfd(dir), current.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                         : ::lstat(JoinPath(path, current.name).c_str(), &st) == 0;
        }
        return statOk ? &st : nullptr;
    }
};

CFileFind::CFileFind() : m_impl(std::make_unique<Impl>()) {}

CFileFind::~CFileFind() { Close(); }

bool CFileFind::FindFile(const std::string& dir) {
    Close();
    m_impl->path = dir;
    m_impl->failure = {};
    m_impl->dir = ::opendir(dir.c_str());
    if (m_impl->dir == nullptr) {
        m_impl->failure = LastErrorStatus("list", dir);
        return false;
    }
    return m_impl->ReadAhead();
}

bool CFileFind::FindFile(const CFolder& folder) {
    Close();
    m_impl->path = folder.Path();
    m_impl->failure = {};
    // fdopendir takes over the descriptor it is given, so it gets a copy;
    // the copy shares the folder's position, which the rewind puts at the
    // start. (Opening "." again instead would need the right to search the
    // folder, which a folder that may be listed need not give.)
    const int fd = ::fcntl(posix::FolderFd(folder), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) {
        m_impl->dir = ::fdopendir(fd);
        if (m_impl->dir == nullptr) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        } else {
            ::rewinddir(m_impl->dir);
        }
    }
    if (m_impl->dir == nullptr) {
        m_impl->failure = LastErrorStatus("list", m_impl->path);
        return false;
    }
    return m_impl->ReadAhead();
}

bool CFileFind::FindNextFile() {
    Impl& d = *m_impl;
    if (!d.hasAhead) return false;
    d.current = std::move(d.ahead);
    d.hasCurrent = true;
    d.statDone = false;
    d.statOk = false;
    return d.ReadAhead();
}

void CFileFind::Close() {
    Impl& d = *m_impl;
    if (d.dir != nullptr) {
        ::closedir(d.dir);
        d.dir = nullptr;
    }
    d.hasAhead = false;
    d.hasCurrent = false;
    d.statDone = false;
    d.statOk = false;
}

const SysStatus& CFileFind::Status() const { return m_impl->failure; }

bool CFileFind::IsDots() const {
    const std::string& name = m_impl->current.name;
    return m_impl->hasCurrent && (name == "." || name == "..");
}

bool CFileFind::IsDirectory() const { return Kind() == EntryKind::Directory; }

EntryKind CFileFind::Kind() const {
    switch (m_impl->current.type) {
        case DT_REG: return EntryKind::File;
        case DT_DIR: return EntryKind::Directory;
        case DT_LNK: return EntryKind::Link;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK: return EntryKind::Special;
        default: break;
    }
    // The file system does not say: ask the entry itself. An entry that has
    // gone meanwhile counts as a file, so that the caller's own status read
    // fails and reports it.
    const struct stat* st = m_impl->Status();
    return st != nullptr ? posix::KindOfMode(st->st_mode) : EntryKind::File;
}

bool CFileFind::MatchesMask(std::uint32_t mask) const {
    // Only the read-only bit needs the entry's permission bits; every other
    // bit follows from the kind and the name, which the listing gives without
    // a status read (the scanner and the purge test a mask on every entry).
    const struct stat* st = (mask & kAttrReadOnly) != 0 ? m_impl->Status() : nullptr;
    mode_t mode = 0;
    if (st != nullptr) {
        mode = st->st_mode;
    } else {
        // Not read, or not readable: the kind still tells a folder from a
        // file, and neither is then read-only.
        switch (Kind()) {
            case EntryKind::Directory: mode = S_IFDIR | S_IWUSR; break;
            case EntryKind::File: mode = S_IFREG | S_IWUSR; break;
            case EntryKind::Link: mode = S_IFLNK; break;
            case EntryKind::Special: mode = S_IFIFO | S_IWUSR; break;
        }
    }
    return (posix::AttributeWord(mode, m_impl->current.name) & mask) != 0;
}

std::string CFileFind::GetFileName() const { return m_impl->current.name; }

std::string CFileFind::GetFilePath() const { return JoinPath(m_impl->path, m_impl->current.name); }

std::uint64_t CFileFind::GetLength() const {
    const struct stat* st = m_impl->Status();
    return st != nullptr ? static_cast<std::uint64_t>(st->st_size) : 0;
}

TimeValue CFileFind::GetLastWriteTime() const {
    const struct stat* st = m_impl->Status();
    return st != nullptr ? static_cast<TimeValue>(st->st_mtim.tv_sec) : 0;
}

bool CFileFind::GetHardLinkIdentity(EntryIdentity& identity) const {
    const struct stat* st = m_impl->Status();
    if (st == nullptr || !S_ISREG(st->st_mode) || st->st_nlink < 2) return false;
    identity = {static_cast<std::uint64_t>(st->st_dev), static_cast<std::uint64_t>(st->st_ino)};
    return true;
}

FileAttributes CFileFind::GetAttributes() const {
    const struct stat* st = m_impl->Status();
    if (st == nullptr) return {};
    return {posix::AttributeWord(st->st_mode, m_impl->current.name) & 0x7F, posix::TravellingMode(st->st_mode)};
}

}  // namespace tessik
