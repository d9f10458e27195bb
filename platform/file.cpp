// What the file object does the same on every system.
#include "file.h"

namespace tessik {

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
