/*
 * Compares two entries' security part by part and stops at the first mismatch. The folder overload
 * fetches a whole side at once, the path overload one part at a time through ReadPart. In both,
 * the source's parts choose what is compared, so extra parts at the destination go unnoticed.
 */
#include "up_to_date.h"

#include <vector>

#include "platform/security.h"

namespace tessik {
namespace {

// The order must match the slots of SecurityBlobs: the folder overload pairs kParts[i] with
// wanted[i] and held[i].
constexpr SecurityPart kParts[] = {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary,
                                   SecurityPart::System};

// One security part of the entry at `path` as its blob; false when it
// cannot be read.
bool ReadPart(const std::string& path, SecurityPart part, std::vector<unsigned char>& blob) {
    // A first guess: if 200 bytes are needed, the call reports that and a second one reads into
    // 200. A second failure returns false.
    blob.resize(64);
    std::uint32_t needed = 0;
    SysStatus done = GetFileSecurity(path, part, blob.data(), static_cast<std::uint32_t>(blob.size()), &needed);
    if (done.code() == kErrorInsufficientBuffer) {
        blob.resize(needed);
        done = GetFileSecurity(path, part, blob.data(), needed, &needed);
    }
    if (done.ok()) blob.resize(needed);
    return done.ok();
}

}  // namespace

bool SameSecurity(const CFolder& sourceFolder, const std::string& sourceName, const CFolder& destFolder,
                  const std::string& destName) {
    SecurityBlobs wanted;
    GetAllFileSecurity(sourceFolder, sourceName, wanted);
    bool any = false;
    for (const auto& part : wanted) any = any || !part.empty();
    // Returns before the destination is read at all.
    if (!any) return true;  // nothing to carry
    SecurityBlobs held;
    GetAllFileSecurity(destFolder, destName, held);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i].empty()) continue;
        if (held[i].empty() || !SameSecurityPart(kParts[i], wanted[i].data(), held[i].data())) return false;
    }
    return true;
}

bool SameSecurity(const std::string& source, const std::string& dest) {
    std::vector<unsigned char> wanted;
    std::vector<unsigned char> held;
    for (const SecurityPart part : kParts) {
        if (!ReadPart(source, part, wanted)) continue;
        if (!ReadPart(dest, part, held) || !SameSecurityPart(part, wanted.data(), held.data())) return false;
    }
    return true;
}

}  // namespace tessik
