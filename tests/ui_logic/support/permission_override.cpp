#include "permission_override.h"

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessik::test {
namespace {

// Capabilities are a thread's own: capset changes the calling thread only,
// and a new thread starts with its creator's.
bool SetOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        const unsigned bit = 1u << (cap % 32);
        if (on)
            data[cap / 32].effective |= data[cap / 32].permitted & bit;
        else
            data[cap / 32].effective &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ScopedNoPermissionOverride::ScopedNoPermissionOverride() { m_bDropped = geteuid() == 0 && SetOverride(false); }

ScopedNoPermissionOverride::~ScopedNoPermissionOverride() {
    if (m_bDropped) SetOverride(true);
}

}  // namespace tessik::test
