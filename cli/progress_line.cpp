#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "terminal.h"

namespace tessik::cli {
namespace {

// Columns a byte string takes, counted generously: every character beyond
// ASCII may be a wide one, so it counts twice; a line that is a little
// short is better than one that wraps and breaks the redraw.
std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    for (unsigned char c : text) {
        if (c < 0x80) {
            ++columns;
        } else if (c >= 0xC0) {
            columns += 2;  // the lead byte of a multibyte character
        } else {
            // A continuation byte, or a stray byte of a name that is not
            // UTF-8: counted as its own column to stay on the safe side.
            columns += 1;
        }
    }
    return columns;
}

// The end of `text` that fits in `columns`, with "..." in front when cut.
std::string TailThatFits(const std::string& text, std::size_t columns) {
    if (Columns(text) <= columns) return text;
    if (columns <= 3) return "";
    std::size_t start = text.size();
    std::size_t used = 3;
    while (start > 0) {
        std::size_t prev = start - 1;
        // Step back over continuation bytes to the start of the character.
        while (prev > 0 && (static_cast<unsigned char>(text[prev]) & 0xC0) == 0x80 &&
               start - prev < 4) {
            --prev;
        }
        std::size_t width = Columns(text.substr(prev, start - prev));
        if (used + width > columns) break;
        used += width;
        start = prev;
    }
    return "..." + text.substr(start);
}

constexpr int kMinBarCells = 18;  // both bars together

}  // namespace

std::string FormatBar(std::int64_t pos, std::int64_t range, int width) {
    int filled = 0;
    if (range > 0 && pos > 0) {
        filled = static_cast<int>(std::min<std::int64_t>(pos, range) * width / range);
    }
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '.') + "]";
}

std::string FormatProgressLine(const ProgressSnapshot& s, int columns) {
    const BarValue& total = s.m_total;
    int percent = 0;
    if (total.m_nRange > 0) {
        percent = static_cast<int>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(total.m_nPos) * 100 / total.m_nRange, 0, 100));
    }

    char head[8];
    std::snprintf(head, sizeof head, "%3d%% ", percent);
    char counters[96];
    std::snprintf(counters, sizeof counters, " checked %d to copy %d copied %d  %s", s.m_nChecked,
                  s.m_nToCopy, s.m_nCopied, s.m_strElapsed.c_str());
    std::string tail = counters;
    if (!s.m_strSpeed.empty()) tail += " left " + s.m_strRemain + " " + s.m_strSpeed;

    // The counters and times come first; the bars take what is left, up to
    // a comfortable size, and the file name whatever remains after them. A
    // terminal too narrow for bars of some use gets none.
    const int limit = columns > 1 ? columns - 1 : 0;
    const int fixed = static_cast<int>(std::strlen(head) + tail.size()) + 5;  // brackets, blank
    std::string line;
    if (limit - fixed >= kMinBarCells) {
        const int nameRoom = s.m_strFileText.empty() ? 0 : 26;
        const int forBars = std::clamp(limit - fixed - nameRoom, kMinBarCells, 45);
        const int fileBar = forBars / 3;
        const int totalBar = forBars - fileBar;
        line = head + FormatBar(total.m_nPos, total.m_nRange, totalBar) + " " +
               FormatBar(s.m_file.m_nPos, s.m_file.m_nRange, fileBar) + tail;
    } else {
        line = head + tail.substr(1);
    }

    const std::size_t room = static_cast<std::size_t>(limit);
    if (line.size() > room) return line.substr(0, room);
    if (!s.m_strFileText.empty() && line.size() + 12 <= room) {
        line += "  " + TailThatFits(DisplayText(s.m_strFileText), room - line.size() - 2);
    }
    return line;
}

}  // namespace tessik::cli
