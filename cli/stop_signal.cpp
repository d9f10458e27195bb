#include "stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tessik::cli {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal is noted from a signal handler");

std::atomic<int> g_signal{0};
int g_wakePipe[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls in here.
void OnStopSignal(int signo) {
    const int savedErrno = errno;
    int expected = 0;
    if (!g_signal.compare_exchange_strong(expected, signo)) {
        // The user insists: end now, as the signal would have without us.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(signo, &dfl, nullptr);
        raise(signo);
        errno = savedErrno;
        return;
    }
    if (g_wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(g_wakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

bool InstallStopSignals() {
    bool ok = pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) == 0;
    if (!ok) g_wakePipe[0] = g_wakePipe[1] = -1;

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signo : kStopSignals) sigaddset(&action.sa_mask, signo);
    action.sa_flags = SA_RESTART;
    for (int signo : kStopSignals) sigaction(signo, &action, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    return ok;
}

int StopSignal() { return g_signal.load(); }

int StopWakeFd() { return g_wakePipe[0]; }

}  // namespace tessik::cli
