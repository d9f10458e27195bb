#pragma once
// Waits that wake when the kernel says something changed, never by the
// clock: a change of this process's mount table (a poll of
// /proc/self/mounts, which signals each mount and unmount) and the end of a
// child process (its pidfd). Each gives up after `limit`, so a test whose
// volume never comes fails instead of hanging. Linux only.
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>

namespace tessik::test {

// Waits until `mounted` holds, looking again at each change of the mount
// table; whether it held within `limit`.
inline bool AwaitMountTable(const std::function<bool()>& mounted, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Opened before the first look: a mount after it wakes the poll.
    const int table = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    bool holds = mounted();
    while (!holds && table >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd change{table, POLLPRI, 0};
        if (::poll(&change, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        holds = mounted();
    }
    if (table >= 0) ::close(table);
    return holds;
}

// Waits for the child `pid` to end and reaps it; false, the child neither
// ended nor reaped, when it had not ended within `limit`.
inline bool AwaitChildEnd(pid_t pid, std::chrono::milliseconds limit) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return ::waitpid(pid, nullptr, WNOHANG) == pid;  // a kernel without pidfds: one look
    pollfd ended{handle, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(handle);
    return ready > 0 && ::waitpid(pid, nullptr, 0) == pid;
}

}  // namespace tessik::test
