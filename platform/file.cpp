// What the file object does the same on every system.
#include "file.h"

namespace tessik {

std::size_t CFile::CopyChunkTo(CFile& dest, void* buffer, std::size_t count) {
    m_bLastChunkHole = false;
    if (m_bAtEnd) return 0;
    if (m_bHoles) {
        const std::size_t skipped = SkipHole(dest, count);
        m_bLastChunkHole = skipped > 0;
        if (skipped > 0 || m_bAtEnd) return skipped;
    }
    return CopyData(dest, buffer, count);
}

std::size_t CFile::CopyThroughBuffer(CFile& dest, void* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const std::size_t n = Read(static_cast<char*>(buffer) + total, count - total);
        if (n == 0) {
            m_bAtEnd = true;
            break;
        }
        total += n;
    }
    dest.Write(buffer, total);
    return total;
}

}  // namespace tessik
