#include "terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tessik::cli {
namespace {

// The control bytes a terminal would act on: C0 and DEL.
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

std::string DisplayText(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (unsigned char c : raw) {
        if (c < kFirstPrintable || c == kDelete) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

CTerminal::CTerminal(bool progress) : m_bProgress(progress) {}

int CTerminal::Width() const {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void CTerminal::DrawProgress(const std::string& line) {
    if (!m_bProgress) return;
    std::lock_guard lock(m_lock);
    if (m_bQuestionOpen) return;
    Write("\r" + line + "\x1b[K");
    m_bLineShown = true;
}

void CTerminal::ClearProgress() {
    std::lock_guard lock(m_lock);
    ClearLocked();
}

void CTerminal::PrintLines(const std::string& text) {
    std::lock_guard lock(m_lock);
    ClearLocked();
    Write(text + "\n");
}

void CTerminal::OpenQuestion(const std::string& text) {
    std::lock_guard lock(m_lock);
    ClearLocked();
    m_bQuestionOpen = true;
    Write(text);
}

void CTerminal::AskAgain(const std::string& text) {
    std::lock_guard lock(m_lock);
    Write(text);
}

void CTerminal::CloseQuestion(const std::string& lines) {
    std::lock_guard lock(m_lock);
    Write(lines + "\n");
    m_bQuestionOpen = false;
}

void CTerminal::ClearLocked() {
    if (!m_bLineShown) return;
    Write("\r\x1b[K");
    m_bLineShown = false;
}

void CTerminal::Write(const std::string& bytes) {
    // Standard error is unbuffered in spirit: write it all now, and give up
    // quietly when it is gone (a closed pipe must not stop the mirror).
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace tessik::cli
