#include "content_compare.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/file_exception.h"

namespace tessik {
namespace {

// Reads until `count` bytes or the end of `file`; raises CFileException.
std::size_t ReadFull(CFile& file, unsigned char* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const std::size_t n = file.Read(buffer + total, count - total);
        if (n == 0) break;
        total += n;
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
        std::size_t gotA = 0;
        std::size_t gotB = 0;
        try {
            gotA = ReadFull(first, a, chunk);
        } catch (const CFileException& e) {
            result.m_verdict = ContentVerdict::FirstUnreadable;
            result.m_nError = e.m_lOsError;
            return result;
        }
        try {
            gotB = ReadFull(second, b, chunk);
        } catch (const CFileException& e) {
            result.m_verdict = ContentVerdict::SecondUnreadable;
            result.m_nError = e.m_lOsError;
            return result;
        }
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
