// Carries owner, group, access lists and security labels from a source entry
// to its destination counterpart, one part at a time, so that a part the
// source will not give up is left out while the others still travel.
#include <cstdint>
#include <memory>

#include "mirror_engine.h"
#include "platform/file_exception.h"
#include "platform/security.h"

namespace tessik {
namespace {

// The order matters: the owner and group go first, because changing them can
// clear setuid and setgid bits that the access list then gives back.
constexpr SecurityPart kParts[] = {
    SecurityPart::Owner,
    SecurityPart::Group,
    SecurityPart::Discretionary,
    SecurityPart::System,
};

constexpr std::uint32_t kFirstBufferLength = 20;

}  // namespace

int CMirrorEngine::CopySecurity(const std::string& source, const std::string& dest) {
    if (m_bCopySecurity == 0) return 1;

    // One buffer serves every part; it only ever grows, to exactly the length
    // that a read asked for.
    std::uint32_t length = kFirstBufferLength;
    auto buffer = std::make_unique<unsigned char[]>(length);

    for (const SecurityPart part : kParts) {
        std::uint32_t needed = 0;
        bool read = GetFileSecurity(source, part, buffer.get(), length, &needed);
        if (!read && LastSystemError() == kErrorInsufficientBuffer) {
            buffer = std::make_unique<unsigned char[]>(needed);
            length = needed;
            read = GetFileSecurity(source, part, buffer.get(), length, &needed);
        }
        if (!read) continue;  // a part the source will not give is left out

        if (!SetFileSecurity(dest, part, buffer.get())) {
            // The caller raises with the last error: keep the write's code
            // across the release of the buffer.
            const int error = LastSystemError();
            buffer.reset();
            SetLastSystemError(error);
            return 0;
        }
    }
    return 1;
}

}  // namespace tessik
