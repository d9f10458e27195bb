// The console seam on POSIX: signals set a flag and write to a pipe that a
// waiting read polls beside its input.
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace tessik::console {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal is noted from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads whether the stop was shown");

std::atomic<int> g_signal{0};
std::atomic<bool> g_stopShown{false};
int g_wakePipe[2] = {-1, -1};
// WakeStopWait's own pipe, drained by the wait it ends (the stop's is never
// drained: once a request came it stays readable).
int g_pokePipe[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signo : kStopSignals) sigaddset(&set, signo);
    return set;
}

// Only async-signal-safe calls in here.
void OnStopSignal(int signo) {
    const int savedErrno = errno;
    int expected = 0;
    if (g_signal.compare_exchange_strong(expected, signo)) {
        if (g_wakePipe[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = write(g_wakePipe[1], &byte, 1);
        }
    } else if (signo == SIGINT && g_stopShown.load()) {
        // The user was told that the run is stopping and interrupts again:
        // end now, as the signal would have without us. The signal is
        // blocked while its handler runs, so it lands once this returns.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(signo, &dfl, nullptr);
        raise(signo);
    }
    // Any other request while a stop is under way is part of it: a closing
    // terminal hangs up twice, a service manager may repeat its SIGTERM.
    errno = savedErrno;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool IsTerminal(int stream) { return isatty(stream) == 1; }

int Columns(int stream) {
    struct winsize size {};
    if (ioctl(stream, TIOCGWINSZ, &size) == 0) return size.ws_col;
    return 0;
}

bool Write(int stream, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(stream, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void HoldStopRequests() {
    const sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool InstallStopHandlers() {
    static int installed = -1;  // the first call's result; the main thread alone calls this
    if (installed >= 0) return installed != 0;
    bool ok = pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) == 0;
    if (!ok) g_wakePipe[0] = g_wakePipe[1] = -1;
    if (ok && pipe2(g_pokePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pokePipe[0] = g_pokePipe[1] = -1;
        ok = false;
    }

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_mask = StopSignalSet();
    action.sa_flags = SA_RESTART;
    for (int signo : kStopSignals) {
        // A hang-up ignored by nohup (or an interrupt by a shell for a
        // background job) is the user's choice to keep the program running.
        struct sigaction before {};
        if (sigaction(signo, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signo, &action, nullptr);
    }

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    // What came while they were held arrives now, at the handler.
    const sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    installed = ok ? 1 : 0;
    return ok;
}

void NoteStopShown() { g_stopShown = true; }

int StopRequest() { return g_signal.load(); }

bool WaitForStopRequest(int millis) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (StopRequest() == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (g_wakePipe[0] < 0) {
            // No wake-up pipe (the handlers were never installed): only the
            // time can end the wait.
            std::this_thread::sleep_for(left);
            break;
        }
        pollfd wakes[2] = {{g_wakePipe[0], POLLIN, 0}, {g_pokePipe[0], POLLIN, 0}};
        const nfds_t count = g_pokePipe[0] >= 0 ? 2 : 1;
        if (poll(wakes, count, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (count == 2 && (wakes[1].revents & POLLIN)) {
            char drained[64];
            while (read(g_pokePipe[0], drained, sizeof drained) > 0) {
            }
            break;
        }
    }
    return StopRequest() != 0;
}

void WakeStopWait() {
    if (g_pokePipe[1] < 0) return;
    const char byte = 1;
    // A full pipe is readable already: the wake is there.
    [[maybe_unused]] ssize_t n = write(g_pokePipe[1], &byte, 1);
}

int OpenAnswerInput(bool& owns) {
    owns = false;
    if (IsTerminal(STDIN_FILENO)) return STDIN_FILENO;
    int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (tty >= 0) {
        owns = true;
        return tty;
    }
    return STDIN_FILENO;
}

AnswerRead ReadAnswerLine(int fd, std::string& line) {
    line.clear();
    for (;;) {
        if (StopRequest() != 0) return AnswerRead::Stopped;
        pollfd fds[2] = {{fd, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        int ready = poll(fds, count, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return AnswerRead::End;
        }
        if (count == 2 && (fds[1].revents & POLLIN)) return AnswerRead::Stopped;
        if (fds[0].revents == 0) continue;
        char c = 0;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return line.empty() ? AnswerRead::End : AnswerRead::Line;
        if (c == '\n') return AnswerRead::Line;
        line += c;
    }
}

}  // namespace tessik::console
