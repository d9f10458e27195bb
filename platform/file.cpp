// What the file object does the same on every system.
#include "file.h"

namespace tessik {

SysResult<std::size_t> CFile::CopyChunkTo(CFile& dest, void* buffer, std::size_t count) {
    m_bLastChunkHole = false;
    if (m_bAtEnd) return std::size_t{0};
    if (m_bHoles) {
        const SysResult<std::size_t> skipped = SkipHole(dest, count);
        if (!skipped.ok()) return skipped;
        m_bLastChunkHole = *skipped > 0;
        // Zero skipped before the end means data begins here, with count perhaps narrowed by
        // SkipHole to that region.
        if (*skipped > 0 || m_bAtEnd) return skipped;
    }
    return CopyData(dest, buffer, count);
}

SysResult<std::size_t> CFile::CopyThroughBuffer(CFile& dest, void* buffer, std::size_t count) {
    std::size_t total = 0;
    // Short reads are gathered first: for a count of 100, reads of 60 and 40 make one write of
    // 100.
    while (total < count) {
        const SysResult<std::size_t> n = Read(static_cast<char*>(buffer) + total, count - total);
        if (!n.ok()) return n;
        if (*n == 0) {
            // Bytes already gathered are still written below; the next CopyChunkTo then returns 0
            // without reading.
            m_bAtEnd = true;
            break;
        }
        total += *n;
    }
    if (SysStatus written = dest.Write(buffer, total); !written.ok()) return written;
    return total;
}

}  // namespace tessik
