#pragma once
// Runs the built tessik-mirror as a child process and captures what it
// says, always under a time limit so that a hanging program fails its test
// instead of hanging the suite.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessik::e2e {

struct ProcessOptions {
    // Standard input: this text through a pipe (closed after it), or
    // /dev/null when unset.
    std::optional<std::string> stdinText;
    // Runs the program as this user and group (as root: setresgid/setresuid).
    std::optional<uid_t> uid;
    std::optional<gid_t> gid;
    // Gives the child a pseudo-terminal as standard input and standard
    // error (its controlling terminal); standard output stays a pipe.
    bool terminal = false;
    unsigned short terminalColumns = 120;
    // Typed on the terminal once the program has written this text to it.
    std::string typeAfter;
    std::string typed;
    int timeoutSeconds = 60;
    // A signal that is already pending, held back (blocked), when the
    // program starts: as one that comes before it has set up its handler.
    int pendingSignal = 0;
    // Starts the program with hang-up ignored, as nohup does.
    bool ignoreHangUp = false;
    // XDG_STATE_HOME of the program, where it keeps the records of its
    // runs; when empty, a folder of the tests' own (DefaultStateHome), so
    // that no test writes into the state folder of the user running it.
    std::string stateHome;
    // Called about every 10 ms while the child runs, with its pid and what
    // it has written to standard error so far.
    std::function<void(pid_t, const std::string&)> onTick;
};

struct RunResult {
    int exitCode = -1;    // -1 when the child did not exit normally
    int termSignal = 0;   // the signal that ended it, 0 when it exited
    bool timedOut = false;
    std::string out;      // standard output
    std::string err;      // standard error (or what the terminal showed)

    // Ready to print on a failed assertion.
    std::string Describe() const;
    // The last line of standard output.
    std::string LastOutLine() const;
};

// The path of the built program.
const char* MirrorPath();

// A fresh folder of the temporary area that every user may write (mode
// 1777), made on first use and removed when the tests end: the programs'
// XDG_STATE_HOME unless a test gives its own.
const std::string& DefaultStateHome();

// Runs with ProcessOptions::uid use a copy of the program in a fresh folder of
// the temporary area (TMPDIR, else /tmp) that every user may enter: the
// built program can lie under a folder that user cannot (a clone under
// /root, mode 0700). Made on first use, removed when the tests end.
const std::string& MirrorCopyForOtherUsers();

// Empty when user `uid`/`gid` can run that copy and enter and write
// `folder`; otherwise why not, ready for a skip message.
std::string WhyUserCannotRun(uid_t uid, gid_t gid, const std::string& folder);

RunResult RunMirrorProgram(const std::vector<std::string>& args, const ProcessOptions& options = {});

// Runs any program (rsync, mount) the same way; `argv[0]` is looked up in PATH.
RunResult RunProgram(const std::vector<std::string>& argv, int timeoutSeconds = 60);

}  // namespace tessik::e2e
