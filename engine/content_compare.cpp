#include "content_compare.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tessik {
namespace {

// Reads until `count` bytes or the end of `file`.
SysResult<std::size_t> ReadFull(CFile& file, unsigned char* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const SysResult<std::size_t> n = file.Read(buffer + total, count - total);
        if (!n.ok()) return n;
        if (*n == 0) break;
        total += *n;
    }
    return total;
}

}  // namespace

std::size_t ChunkFor(std::uint64_t length) {
    // One byte beyond the length, so that a file read whole is seen to end
    // in its first chunk.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(length + 1, 4096, kContentChunk));
}

ContentComparison CompareContent(CFile& first, CFile& second, const ContentHooks& hooks) {
    ContentComparison result;
    if (first.GetLength() != second.GetLength()) {
        result.m_verdict = ContentVerdict::Differs;
        return result;
    }
    // A small file gets a small buffer, never filled first: most files of
    // a tree are small, and clearing a full chunk for each costs more than
    // reading it.
    const std::size_t chunk = ChunkFor(first.GetLength().value_or(kContentChunk));
    const auto buffers = std::make_unique_for_overwrite<unsigned char[]>(2 * chunk);
    unsigned char* const a = buffers.get();
    unsigned char* const b = a + chunk;
    for (;;) {
        if (hooks.stopRequested && hooks.stopRequested()) {
            result.m_verdict = ContentVerdict::Stopped;
            return result;
        }
        const SysResult<std::size_t> readA = ReadFull(first, a, chunk);
        if (!readA.ok()) {
            result.m_verdict = ContentVerdict::FirstUnreadable;
            result.m_nError = readA.code();
            return result;
        }
        const SysResult<std::size_t> readB = ReadFull(second, b, chunk);
        if (!readB.ok()) {
            result.m_verdict = ContentVerdict::SecondUnreadable;
            result.m_nError = readB.code();
            return result;
        }
        const std::size_t gotA = *readA;
        const std::size_t gotB = *readB;
        result.m_nRead += gotA;
        if (hooks.chunkRead && gotA > 0) hooks.chunkRead(gotA);
        // A file that grew or shrank since it was opened ends apart from
        // the other: that is a difference too.
        if (gotA != gotB || std::memcmp(a, b, gotA) != 0) {
            result.m_verdict = ContentVerdict::Differs;
            return result;
        }
        if (gotA < chunk) return result;
    }
}

}  // namespace tessik
