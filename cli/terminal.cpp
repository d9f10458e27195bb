#include "terminal.h"

#include <cstdio>

#include "platform/console.h"

namespace tessik::cli {
namespace {

// The control bytes a terminal would act on: C0 and DEL.
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

}  // namespace

bool IsTerminal(int fd) { return console::IsTerminal(fd); }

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
    const int columns = console::Columns(console::kError);
    return columns > 0 ? columns : 80;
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
    (void)console::Write(console::kError, bytes);
}

}  // namespace tessik::cli
