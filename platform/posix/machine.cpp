// The machine's processors and file systems on Linux: the affinity mask, the
// file system type of a folder, the descriptor limit.
#include "platform/machine.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>


namespace tessik {

unsigned UsableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return 1;
}

namespace {

// The nearest existing folder at or above `path`.
std::string ExistingAncestor(const std::string& path) {
    std::string at = path.empty() ? "." : path;
    struct stat st {};
    while (::stat(at.c_str(), &st) != 0) {
        const std::size_t slash = at.find_last_of('/');
        if (slash == std::string::npos) return ".";
        at = slash == 0 ? "/" : at.substr(0, slash);
    }
    return at;
}

}  // namespace

bool IsOnNetworkFileSystem(const std::string& path) {
    struct statfs st {};
    if (::statfs(ExistingAncestor(path).c_str(), &st) != 0) return false;
    // The magic numbers of linux/magic.h for NFS, SMB/CIFS (both dialects),
    // AFS, Ceph and 9P.
    switch (static_cast<unsigned long>(st.f_type)) {
        case 0x6969UL:
        case 0x517BUL:
        case 0xFF534D42UL:
        case 0xFE534D42UL:
        case 0x5346414FUL:
        case 0x00C36400UL:
        case 0x01021997UL: return true;
        default: return false;
    }
}

bool RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur == limit.rlim_max) return true;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace tessik
