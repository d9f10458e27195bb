// The machine's processors and disks on Linux: the affinity mask, and the
// block device's "rotational" flag in sysfs; the descriptor limit.
#include "platform/machine.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>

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

bool IsOnRotationalDisk(const std::string& path) {
    std::string at = path.empty() ? "." : path;
    struct stat st {};
    while (::stat(at.c_str(), &st) != 0) {
        const std::size_t slash = at.find_last_of('/');
        if (slash == std::string::npos) {
            at = ".";
        } else {
            at = slash == 0 ? "/" : at.substr(0, slash);
        }
        if (::stat(at.c_str(), &st) == 0) break;
        if (at == "/" || at == ".") return false;
    }
    const std::string device =
        "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // A partition has the flag in its disk's folder, one level up.
    for (const char* flag : {"/queue/rotational", "/../queue/rotational"}) {
        std::ifstream in(device + flag);
        int value = 0;
        if (in >> value) return value == 1;
    }
    return false;
}

bool RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur == limit.rlim_max) return true;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace tessik
