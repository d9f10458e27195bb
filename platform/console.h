#pragma once
// The console seam of tessik-mirror: its arguments, the standard streams,
// stop requests from the keyboard or the system, and answers typed at the
// terminal. Text is UTF-8 on this side; on Windows a console gets and gives
// Unicode (never bytes of the ANSI code page), while pipes and files carry
// UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace tessik::console {

// The standard streams, by the numbers they have on every system.
inline constexpr int kInput = 0;
inline constexpr int kOutput = 1;
inline constexpr int kError = 2;

// The program's arguments after its name, as UTF-8. Windows reads them from
// the wide command line, so a name outside the ANSI code page arrives whole.
std::vector<std::string> Arguments(int argc, char** argv);

// True when the stream is a terminal (a console on Windows).
bool IsTerminal(int stream);
// The columns of the terminal behind the stream; 0 when unknown.
int Columns(int stream);
// Writes all of `text` to the stream (kOutput or kError). False when the
// stream is gone (a closed pipe): the caller goes on, a run is never stopped
// by its output. Thread-safe as the system's writes are.
bool Write(int stream, std::string_view text);

// Holds back stop requests until InstallStopHandlers has set up what takes
// them, so that one that comes in the program's first moments stops the run
// in order instead of ending the program on the spot. Call first in main,
// before any thread. On POSIX it blocks interrupt, termination and hang-up;
// on Windows it installs the console handler at once.
void HoldStopRequests();

// Installs what turns a stop request into a flag, and lets the requests held
// back since HoldStopRequests through: interrupt, termination and hang-up on
// POSIX (SIGPIPE is ignored there, so a closed output is a failed write; a
// signal the program was started with ignored, as nohup does, stays
// ignored); Ctrl-C, Ctrl-Break and the console's closing on Windows.
// Requests that follow the first are part of the same stop (a closing
// terminal sends its hang-up twice), except an interrupt from the keyboard
// once NoteStopShown has been called: that ends the program at once. Call
// before any thread; a second call only tells the first one's result. False
// when the wake-up of a waiting read cannot be set up.
bool InstallStopHandlers();
// The user has been told that the run is stopping and that a further
// interrupt quits at once. Any thread; lock-free.
void NoteStopShown();
// The first stop request as a signal number (Ctrl-C is SIGINT's 2, Ctrl-Break
// 21, a closing console 15), 0 while none came. Lock-free.
int StopRequest();
// Waits until a stop request has come, WakeStopWait is called, or `millis`
// have passed, whichever is first; whether a stop request has come. The
// request wakes the wait at once (the handlers' wake-up), so a wait between
// tries never holds up a stop.
bool WaitForStopRequest(int millis);
// Ends the current or the next WaitForStopRequest at once without being a
// stop request: a wait that watches more than the stop (a run's end, lines
// to print) is told to look. Any thread; the wake is used up by the wait it
// ends. Only once InstallStopHandlers has succeeded.
void WakeStopWait();

// Where typed answers come from: standard input when it is a terminal, else
// the session's terminal (/dev/tty, CONIN$), else standard input after all.
// `owns` tells whether the caller must close the descriptor (close()).
int OpenAnswerInput(bool& owns);

enum class AnswerRead {
    Line,     // a line came (without its line end)
    End,      // end of input, or the input failed
    Stopped,  // a stop request came while waiting
};
// Reads one line from `fd`; a stop request ends the wait at once. Reads no
// further than the line's end, so answers given ahead of time (through a
// pipe) are left for the next question.
AnswerRead ReadAnswerLine(int fd, std::string& line);

}  // namespace tessik::console
