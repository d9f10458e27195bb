#pragma once
// Whether two open files hold the same bytes, read side by side in bounded
// chunks through the file objects already open (never a second open by
// path, so a link swapped in meanwhile is never followed). A stop request
// takes effect between two chunks. Any thread; each call uses its own
// buffers (two of kContentChunk bytes) and the two files, which it reads
// from their current positions to their ends.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/file.h"

namespace tessik {

// The bytes read from each file between two tests of the stop request.
inline constexpr std::size_t kContentChunk = 0x100000;  // 1 MiB

enum class ContentVerdict {
    Same,
    Differs,
    Stopped,           // a stop was asked for before the end: nothing is known
    FirstUnreadable,   // a read of the first file failed; ContentComparison::m_nError says why
    SecondUnreadable,  // the same for the second file
};

struct ContentComparison {
    ContentVerdict m_verdict = ContentVerdict::Same;
    int m_nError = 0;           // the system's code of the failed read
    std::uint64_t m_nRead = 0;  // bytes read from the first file (as many from the second)
};

// What the comparison asks between chunks: whether to stop (none: never),
// and what it tells after each chunk of the first file (none: nothing).
struct ContentHooks {
    std::function<bool()> stopRequested;
    std::function<void(std::uint64_t bytes)> chunkRead;
};

// The buffer a file of `length` bytes is read through: its length and a
// byte more, from 4 KiB up to kContentChunk.
std::size_t ChunkFor(std::uint64_t length);

// Compares `first` and `second` from where each stands to its end. Files of
// different lengths (as opened) differ without a byte read. Never raises.
ContentComparison CompareContent(CFile& first, CFile& second, const ContentHooks& hooks = {});

}  // namespace tessik
