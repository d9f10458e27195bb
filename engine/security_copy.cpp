// Carries owner, group, access lists and security labels from a source entry
// to its destination counterpart, one part at a time, so that a part the
// source will not give up is left out while the others still travel.
#include <cstdint>
#include <memory>

#include "run.h"
#include "platform/last_error.h"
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

SysStatus Run::CopySecurity(Worker& worker, const std::string& source, const std::string& dest) {
    if (m_bCopySecurity == 0) return {};
    // Each path's folder is held while its entry is read or written; the
    // source's is opened first and stays in its own cursor.
    std::string sourceName;
    std::string destName;
    const SysResult<const CFolder*> sourceFolder = worker.Source().OpenParent(source, sourceName);
    if (!sourceFolder.ok()) return {};  // nothing to read: every part is left out
    const SysResult<const CFolder*> destFolder = worker.Dest().OpenParent(dest, destName);
    if (!destFolder.ok()) return destFolder.status();
    return CopySecurityAt(**sourceFolder, sourceName, **destFolder, destName);
}

SysStatus Run::CopySecurityAt(const CFolder& sourceFolder, const std::string& sourceName, const CFolder& destFolder,
                              const std::string& destName) {
    if (m_bCopySecurity == 0) return {};

    // One buffer serves every part; it only ever grows, to exactly the length
    // that a read asked for.
    std::uint32_t length = kFirstBufferLength;
    auto buffer = std::make_unique<unsigned char[]>(length);

    for (const SecurityPart part : kParts) {
        std::uint32_t needed = 0;
        SysStatus read = GetFileSecurity(sourceFolder, sourceName, part, buffer.get(), length, &needed);
        if (read.code() == kErrorInsufficientBuffer) {
            buffer = std::make_unique<unsigned char[]>(needed);
            length = needed;
            read = GetFileSecurity(sourceFolder, sourceName, part, buffer.get(), length, &needed);
        }
        if (!read.ok()) continue;  // a part the source will not give is left out

        // The write's own failure goes back to the caller, which words the prompt.
        if (SysStatus written = SetFileSecurity(destFolder, destName, part, buffer.get()); !written.ok())
            return written;
    }
    return {};
}

}  // namespace tessik
