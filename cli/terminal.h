#pragma once
// Standard error of tessik-mirror, shared by the main thread (the progress
// line) and the copy thread (the engine's questions). Every write goes
// through one lock, and a message first clears the progress line, so the two
// never mix on the screen. Thread-safe.
#include <mutex>
#include <string>

namespace tessik::cli {

// True when the descriptor is a terminal.
bool IsTerminal(int fd);

// A path or message made safe to show: control bytes (a newline or an escape
// in a file name) become \xNN; every other byte, UTF-8 or not, passes as it is.
std::string DisplayText(const std::string& raw);

class CTerminal {
public:
    // `progress`: whether a progress line is drawn at all (standard error is
    // a terminal and --quiet was not given).
    explicit CTerminal(bool progress);

    bool ShowsProgress() const { return m_bProgress; }
    // Columns of the terminal on standard error; 80 when unknown.
    int Width() const;

    // Redraws the progress line in place; nothing while a question is open.
    void DrawProgress(const std::string& line);
    // Takes the progress line off the screen.
    void ClearProgress();
    // Writes whole lines (a newline is added), after clearing the progress line.
    void PrintLines(const std::string& text);

    // A question stays on the screen, and the progress line away, from
    // OpenQuestion until CloseQuestion. `text` is written without a newline
    // so that the answer is typed after it.
    void OpenQuestion(const std::string& text);
    void AskAgain(const std::string& text);
    void CloseQuestion(const std::string& lines);

private:
    void ClearLocked();
    static void Write(const std::string& bytes);

    const bool m_bProgress;
    std::mutex m_lock;             // guards the two members below and every write
    bool m_bLineShown = false;     // a progress line is on the screen
    bool m_bQuestionOpen = false;
};

}  // namespace tessik::cli
