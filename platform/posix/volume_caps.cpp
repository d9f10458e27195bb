// What a destination's file system keeps, on POSIX: its type from statfs
// and, for a FUSE mount, from the mount table (every FUSE file system has
// one statfs type), and then the writes themselves tried in a scratch folder
// of the run's own, since a FUSE file system tells nothing of its rules.
#include "platform/volume_caps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <locale.h>
#include <set>
#include <sstream>
#include <wctype.h>

#include "platform/name_form.h"
#include "platform/posix/posix_entry.h"

namespace tessik {
namespace {

constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kNtfsMagic = 0x5346544e;
constexpr long kNtfs3Magic = 0x7366746e;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kSmbMagic = 0x517B;

// The type the mount table gives the mount of the device `dev`; empty when
// it is not there.
std::string MountType(dev_t dev) {
    std::ifstream table("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    std::string line;
    std::string found;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device;
        fields >> id >> parent >> device;
        if (device != wanted) continue;
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        tail >> found;
    }
    return found;
}

bool IsFatType(long magic, const std::string& type) {
    return magic == kMsdosMagic || type == "vfat" || type == "msdos" || type == "fuse.fusefat";
}

bool IsExfatType(long magic, const std::string& type) {
    return magic == kExfatMagic || type == "exfat" || type == "fuse.exfat";
}

bool IsWindowsType(long magic, const std::string& type) {
    return magic == kNtfsMagic || magic == kNtfs3Magic || magic == kCifsMagic || magic == kSmb2Magic ||
           magic == kSmbMagic || type == "ntfs" || type == "ntfs3" || type == "fuse.ntfs-3g" || type == "cifs" ||
           type == "smb3";
}

// What the type alone tells.
VolumeCaps CapsOfType(long magic, const std::string& type) {
    VolumeCaps caps;
    caps.m_strFileSystem = type;
    if (IsFatType(magic, type) || IsExfatType(magic, type)) {
        caps.m_bFoldsCase = true;
        caps.m_bKeepsModes = false;
        caps.m_bKeepsHoles = false;
        caps.m_bHardLinks = false;
        caps.m_bWindowsNames = true;
    }
    if (IsFatType(magic, type)) {
        caps.m_nTimeGrain = 2;
        caps.m_nLargestFile = 0xFFFFFFFFull;  // 4 GiB less one byte
        caps.m_bLocalTime = true;
        // A guess for a plan, which writes nothing: the kernel's vfat finds
        // every long name under its short one too (fusefat does not, and
        // msdos keeps short names only).
        caps.m_bShortNames = type == "vfat" || (magic == kMsdosMagic && type.empty());
    }
    if (IsWindowsType(magic, type)) caps.m_bWindowsNames = true;
    if (magic == kCifsMagic || magic == kSmb2Magic || magic == kSmbMagic) caps.m_bFoldsCase = true;
    return caps;
}

bool Exists(int dirfd, const char* name) {
    struct stat st {};
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::set<std::string> Names(int dirfd) {
    std::set<std::string> names;
    const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) names.insert(entry->d_name);
    ::closedir(dir);
    return names;
}

// The name with the case of its ASCII letters swapped; empty when it has none.
std::string SwappedCase(const std::string& name) {
    std::string swapped = name;
    bool any = false;
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            any = true;
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
            any = true;
        }
    }
    return any ? swapped : std::string();
}

// Whether a name of the folder's own is found under another case too, where
// the folder holds no entry of that other spelling. Unknown (false) when it
// holds no name with a letter.
bool EntriesShowFolding(int dirfd) {
    const std::set<std::string> names = Names(dirfd);
    for (const std::string& name : names) {
        const std::string swapped = SwappedCase(name);
        if (swapped.empty() || names.count(swapped) != 0) continue;
        return Exists(dirfd, swapped.c_str());
    }
    return false;
}

// What a name of the folder's own that has a composed and a decomposed form
// shows, where the folder holds no entry of the other form: whether it is
// found in the other form too. Such a name listed decomposed is taken for
// one the file system stored so (a plan writes nothing to be sure).
void EntriesShowForms(int dirfd, VolumeCaps& caps) {
    const std::set<std::string> names = Names(dirfd);
    for (const std::string& name : names) {
        const std::string decomposed = DecomposedForm(name);
        const std::string composed = ComposedForm(name);
        if (decomposed == composed) continue;
        const std::string& other = name == decomposed ? composed : decomposed;
        if (names.count(other) != 0) continue;
        caps.m_bFoldsForm = Exists(dirfd, other.c_str());
        caps.m_bDecomposesNames = caps.m_bFoldsForm && name == decomposed;
        return;
    }
}

bool MakeFile(int dirfd, const char* name) {
    const int fd = ::openat(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The writes tried in the scratch folder `fd`.
void ProbeWrites(int fd, VolumeCaps& caps) {
    if (!MakeFile(fd, "probe")) return;  // nothing can be learned here
    caps.m_bFoldsCase = Exists(fd, "PROBE");

    // A long name in a folder that holds no other: where the file system
    // gives it a short name too, that name is the first of its shape.
    if (MakeFile(fd, "tessik-short-name-probe.txt")) caps.m_bShortNames = Exists(fd, "TESSIK~1.TXT");

    // An odd second with a fraction: FAT keeps it as the even second below.
    constexpr time_t kOddSecond = 1000000001;
    const struct timespec times[2] = {{kOddSecond, 500000000}, {kOddSecond, 500000000}};
    struct stat st {};
    if (::utimensat(fd, "probe", times, AT_SYMLINK_NOFOLLOW) == 0 && ::fstatat(fd, "probe", &st, 0) == 0) {
        const time_t lost = kOddSecond - st.st_mtim.tv_sec;
        caps.m_nTimeGrain = lost > 0 && lost < 60 ? static_cast<int>(lost) + 1 : 1;
    }

    caps.m_bKeepsModes = posix::ChmodAtNoFollow(fd, "probe", 0640) && ::fstatat(fd, "probe", &st, 0) == 0 &&
                         (st.st_mode & 07777) == 0640;

    caps.m_bHardLinks = ::linkat(fd, "probe", fd, "link", 0) == 0;

    const int file = ::openat(fd, "probe", O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file >= 0) {
        constexpr off_t kLength = 1 << 20;
        caps.m_bKeepsHoles = ::ftruncate(file, kLength) == 0 && ::fstat(file, &st) == 0 &&
                             static_cast<off_t>(st.st_blocks) * 512 < kLength;
        ::close(file);
    }

    // A name with a composed character: a file system that stores names
    // decomposed lists it so, and one that takes both forms for one name
    // finds it in the form it does not list.
    const char* const composed = "caf\xc3\xa9";        // é as one code point
    const char* const decomposed = "cafe\xcc\x81";     // e and a combining acute accent
    if (MakeFile(fd, composed)) {
        const std::set<std::string> names = Names(fd);
        caps.m_bDecomposesNames = names.count(composed) == 0 && names.count(decomposed) != 0;
        caps.m_bFoldsForm = Exists(fd, caps.m_bDecomposesNames ? composed : decomposed);
    }

    // A name Windows refuses is refused, or one ending in a dot is kept without it.
    const bool refused = !MakeFile(fd, "a:b");
    const bool altered = MakeFile(fd, "dot.") && Names(fd).count("dot.") == 0;
    caps.m_bWindowsNames = refused || altered;
}

void RemoveScratch(int dirfd, const std::string& scratch) {
    const int fd = ::openat(dirfd, scratch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        for (const std::string& name : Names(fd))
            if (name != "." && name != "..") ::unlinkat(fd, name.c_str(), 0);
        ::close(fd);
    }
    ::unlinkat(dirfd, scratch.c_str(), AT_REMOVEDIR);
}

// Appends the code point `code` in UTF-8.
void AppendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

VolumeCaps ProbeVolume(const CFolder& folder, const std::string& scratch) {
    const int saved = errno;
    const int dirfd = posix::FolderFd(folder);
    struct statfs fs {};
    struct stat st {};
    const long magic = ::fstatfs(dirfd, &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
    const std::string type = ::fstat(dirfd, &st) == 0 ? MountType(st.st_dev) : std::string();
    VolumeCaps caps = CapsOfType(magic, type);
    if (scratch.empty() || !IsSingleComponent(scratch) || ::mkdirat(dirfd, scratch.c_str(), 0700) != 0) {
        caps.m_bFoldsCase = caps.m_bFoldsCase || EntriesShowFolding(dirfd);
        EntriesShowForms(dirfd, caps);
        errno = saved;
        return caps;
    }
    const int fd = ::openat(dirfd, scratch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ProbeWrites(fd, caps);
        ::close(fd);
    }
    RemoveScratch(dirfd, scratch);
    errno = saved;
    return caps;
}

bool IsVolumeReachable(const CFolder& folder) {
    const int saved = errno;
    struct statfs fs {};
    const bool answers = ::fstatfs(posix::FolderFd(folder), &fs) == 0;
    errno = saved;
    return answers;
}

std::string FoldCase(const std::string& name) {
    // Upper case, as FAT, exFAT and NTFS compare names; the C.UTF-8 locale
    // gives every letter its case, whatever the process's own locale.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    std::string folded;
    folded.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + static_cast<std::size_t>(length) <= name.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)]);
            if ((next >> 6) != 2) valid = false;
            code = code << 6 | (next & 0x3F);
        }
        if (!valid) {
            folded += name[i++];
            continue;
        }
        if (length == 1) {
            folded += static_cast<char>(lead >= 'a' && lead <= 'z' ? lead - 'a' + 'A' : lead);
        } else {
            const auto upper = static_cast<std::uint32_t>(
                utf8 != static_cast<locale_t>(0) ? ::towupper_l(static_cast<wint_t>(code), utf8) : code);
            AppendUtf8(folded, upper);
        }
        i += static_cast<std::size_t>(length);
    }
    return folded;
}

}  // namespace tessik
