/*
 * Forks and execs a program with its streams on pipes or a pseudo-terminal, then gathers output
 * and exit status in one polling loop. Both public runners end in Run: it prepares descriptors and
 * environment, lets ExecChild take over in the child, and reads in the parent until the child is
 * reaped and both streams have ended, or the deadline passes. The state folder and the program
 * copy are function-local statics that later runs share. Setup calls that fail in the parent
 * throw; in the child they become exit codes.
 */
#include "mirror_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace tessik::e2e {
namespace {

// Takes the reason from errno, so it must be called straight after the call that failed.
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Owns both ends; -1 marks one already closed, so the destructor cannot close a number since given
// to another file.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // Close-on-exec keeps the originals out of the started program, while the dup2 copies lack
        // the flag. Otherwise the program would hold the write end of its own input and never see
        // it end.
        if (pipe2(fd, O_CLOEXEC) != 0) Fail("pipe2");
    }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    void CloseEnd(int i) {
        if (fd[i] >= 0) close(fd[i]);
        fd[i] = -1;
    }
};

// In the child, after fork: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const ProcessOptions& options,
                            int in, int out, int err, int ttySlave, bool searchPath, char** envp) {
    setsid();  // no controlling terminal unless we give it one below
    // Only a session leader without a controlling terminal can take one, so this must follow
    // setsid.
    if (ttySlave >= 0) ioctl(ttySlave, TIOCSCTTY, 0);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Ignored signals stay ignored across exec, so each is set here, whatever the test runner
    // inherited.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, options.ignoreHangUp ? SIG_IGN : SIG_DFL);
    if (options.pendingSignal != 0) {
        // Blocked across exec, so it is still pending when the program starts.
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, options.pendingSignal);
        // Must come before raise: unblocked, a signal such as SIGTERM would end the child here,
        // before exec.
        sigprocmask(SIG_BLOCK, &held, nullptr);
        raise(options.pendingSignal);
    }
    // Groups change before the user: once root is given up, the system would refuse both group
    // calls.
    if (options.gid) {
        if (setgroups(0, nullptr) != 0 || setresgid(*options.gid, *options.gid, *options.gid) != 0)
            _exit(126);
    }
    if (options.uid) {
        if (setresuid(*options.uid, *options.uid, *options.uid) != 0) _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (searchPath) {
        execvpe(args[0], args.data(), envp);
    } else {
        execve(args[0], args.data(), envp);
    }
    // Reached only when exec failed. _exit skips static destructors, which would otherwise remove
    // the shared folders the parent still uses.
    _exit(127);
}

// The environment of the child: this one, with XDG_STATE_HOME set.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
    std::vector<std::string> env;
    // An inherited value is dropped so that the name appears once; 15 is the length of the name
    // with its equals sign.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_STATE_HOME=", 15) != 0) env.emplace_back(*e);
    env.push_back("XDG_STATE_HOME=" + (options.stateHome.empty() ? DefaultStateHome() : options.stateHome));
    return env;
}

RunResult Run(const std::vector<std::string>& argv, const ProcessOptions& options, bool searchPath) {
    Pipe outPipe, errPipe, inPipe;
    int master = -1, slave = -1;
    if (options.terminal) {
        struct winsize size {};
        size.ws_col = options.terminalColumns;
        size.ws_row = 40;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) Fail("openpty");
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
    }
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull < 0) Fail("open /dev/null");

    // The terminal wins over stdinText: with both set, the text is not written at all.
    int childIn = options.terminal ? slave : (options.stdinText ? inPipe.fd[0] : devNull);
    int childErr = options.terminal ? slave : errPipe.fd[1];

    // Built before the fork, so a first call of DefaultStateHome makes the folder in the parent,
    // which keeps it for later runs. The strings must outlive envp, which points into them.
    const std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) ExecChild(argv, options, childIn, outPipe.fd[1], childErr, slave, searchPath, envp.data());

    close(devNull);
    // The parent gives up the child's ends; while it held a write end itself, reading would never
    // report the end of the stream.
    if (slave >= 0) close(slave);
    outPipe.CloseEnd(1);
    errPipe.CloseEnd(1);
    inPipe.CloseEnd(0);
    if (options.stdinText && !options.terminal) {
        // Small texts only: the pipe holds them without a reader.
        if (!options.stdinText->empty()) {
            [[maybe_unused]] ssize_t n =
                write(inPipe.fd[1], options.stdinText->data(), options.stdinText->size());
        }
    }
    inPipe.CloseEnd(1);

    RunResult result;
    bool typedDone = options.typed.empty();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    int errFd = options.terminal ? master : errPipe.fd[0];
    int status = 0;
    bool exited = false;
    bool outOpen = true, errOpen = true;
    // Exit alone does not end the loop: output still waiting in the pipes is read first.
    while (!exited || outOpen || errOpen) {
        pollfd fds[2] = {{outOpen ? outPipe.fd[0] : -1, POLLIN, 0},
                         {errOpen ? errFd : -1, POLLIN, 0}};
        // poll skips a negative descriptor and leaves its revents 0. The 10 ms limit keeps
        // waitpid, onTick and the deadline going while the child is silent.
        poll(fds, 2, 10);
        char buffer[65536];
        // Any event counts, not just POLLIN: a closed pipe may show only POLLHUP, and the read
        // then returns 0, which marks the end.
        if (fds[0].revents) {
            ssize_t n = read(outPipe.fd[0], buffer, sizeof buffer);
            if (n > 0) result.out.append(buffer, static_cast<std::size_t>(n));
            else outOpen = false;
        }
        if (fds[1].revents) {
            ssize_t n = read(errFd, buffer, sizeof buffer);
            // A pty reports EIO once the last writer has closed it.
            if (n > 0) result.err.append(buffer, static_cast<std::size_t>(n));
            else errOpen = false;
        }
        // Searches everything received so far, so a prompt split over two reads is still found. An
        // empty typeAfter matches at once.
        if (!typedDone && result.err.find(options.typeAfter) != std::string::npos) {
            [[maybe_unused]] ssize_t n = write(master, options.typed.data(), options.typed.size());
            typedDone = true;
        }
        if (!exited) {
            // onTick runs only while the child is not yet reaped, so the pid it gets cannot have
            // passed to another process.
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                exited = true;
                // A grandchild may hold the pipes open; do not wait on it for ever.
            } else if (options.onTick) {
                options.onTick(pid, result.err);
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Only a child still running counts as timed out. One that has exited, with its
            // streams held open elsewhere, keeps its own exit status.
            if (!exited) {
                result.timedOut = true;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                exited = true;
            }
            break;
        }
    }
    if (master >= 0) close(master);
    // At most one of these applies: after a timeout kill, exitCode stays -1 and termSignal is 9.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    return result;
}

}  // namespace

const char* MirrorPath() { return TESSIK_MIRROR_PATH; }

namespace {

// The folder of the program copy; its destructor removes it at exit.
struct ProgramCopy {
    std::string folder;
    std::string program;
    ProgramCopy() {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base && *base ? base : "/tmp") + "/tessik-program-XXXXXX";
        if (!mkdtemp(folder.data())) Fail("mkdtemp");
        // mkdtemp makes the folder with mode 0700, which would keep other users out.
        if (chmod(folder.c_str(), 0755) != 0) Fail("chmod");
        program = folder + "/tessik-mirror";
        std::filesystem::copy_file(MirrorPath(), program);
        if (chmod(program.c_str(), 0755) != 0) Fail("chmod");
    }
    ~ProgramCopy() {
        // The overload with an error code does not throw, as an exception leaving a destructor
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

namespace {

struct StateHome {
    std::string folder;
    StateHome() {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base && *base ? base : "/tmp") + "/tessik-state-XXXXXX";
        if (!mkdtemp(folder.data())) Fail("mkdtemp");
        // The sticky bit lets every user create entries but not remove those of others, as in
        // /tmp.
        if (chmod(folder.c_str(), 01777) != 0) Fail("chmod");
    }
    ~StateHome() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

const std::string& DefaultStateHome() {
    static const StateHome home;
    return home.folder;
}

const std::string& MirrorCopyForOtherUsers() {
    static const ProgramCopy copy;
    return copy.program;
}

std::string WhyUserCannotRun(uid_t uid, gid_t gid, const std::string& folder) {
    // Called before the fork, so the copy belongs to this process and not to the short-lived
    // child.
    const std::string& program = MirrorCopyForOtherUsers();
    pid_t pid = fork();
    if (pid < 0) Fail("fork");
    // The child changes identity for good, so the test process keeps its own; its exit code
    // carries the reason back.
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
            _exit(1);
        // access judges by the real user and group, which the calls above changed too.
        if (access(program.c_str(), X_OK) != 0) _exit(2);
        if (access(folder.c_str(), W_OK | X_OK) != 0) _exit(3);
        _exit(0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) Fail("waitpid");
    const std::string user = "user " + std::to_string(uid);
    switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
        case 0: return {};
        case 1: return "cannot become " + user;
        case 2: return user + " cannot run " + program + " (is the temporary folder closed to it?)";
        case 3: return user + " cannot enter and write " + folder;
        default: return "the reachability check as " + user + " failed";
    }
}

std::string RunResult::Describe() const {
    std::string text = "exit code " + std::to_string(exitCode);
    if (termSignal) text += ", killed by signal " + std::to_string(termSignal);
    if (timedOut) text += ", TIMED OUT";
    return text + "\n--- stdout ---\n" + out + "--- stderr ---\n" + err;
}

// Trailing line ends are cut first: "a\nb\r\n" gives "b", and empty output gives an empty string.
std::string RunResult::LastOutLine() const {
    std::string text = out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t newline = text.find_last_of('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

RunResult RunMirrorProgram(const std::vector<std::string>& args, const ProcessOptions& options) {
    // Only uid selects the copy; with gid alone the built program runs in place.
    std::vector<std::string> argv{options.uid ? MirrorCopyForOtherUsers() : std::string(MirrorPath())};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, options, false);
}

RunResult RunProgram(const std::vector<std::string>& argv, int timeoutSeconds) {
    ProcessOptions options;
    options.timeoutSeconds = timeoutSeconds;
    return Run(argv, options, true);
}

}  // namespace tessik::e2e
