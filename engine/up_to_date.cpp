#include "up_to_date.h"

#include <vector>

#include "platform/file_exception.h"
#include "platform/security.h"

namespace tessik {
namespace {

constexpr SecurityPart kParts[] = {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary,
                                   SecurityPart::System};

// One security part of an entry as its blob through `read` (a
// GetFileSecurity form); false when it cannot be read.
template <typename Read>
bool ReadPart(Read read, std::vector<unsigned char>& blob) {
    blob.resize(64);
    std::uint32_t needed = 0;
    bool done = read(blob.data(), static_cast<std::uint32_t>(blob.size()), &needed);
    if (!done && LastSystemError() == kErrorInsufficientBuffer) {
        blob.resize(needed);
        done = read(blob.data(), needed, &needed);
    }
    if (done) blob.resize(needed);
    return done;
}

template <typename ReadSource, typename ReadDest>
bool SameParts(ReadSource readSource, ReadDest readDest) {
    std::vector<unsigned char> wanted;
    std::vector<unsigned char> held;
    for (const SecurityPart part : kParts) {
        if (!ReadPart([&](void* b, std::uint32_t l, std::uint32_t* n) { return readSource(part, b, l, n); }, wanted))
            continue;
        if (!ReadPart([&](void* b, std::uint32_t l, std::uint32_t* n) { return readDest(part, b, l, n); }, held) ||
            !SameSecurityPart(part, wanted.data(), held.data()))
            return false;
    }
    return true;
}

}  // namespace

bool SameSecurity(const CFolder& sourceFolder, const std::string& sourceName, const CFolder& destFolder,
                  const std::string& destName) {
    return SameParts(
        [&](SecurityPart part, void* buffer, std::uint32_t length, std::uint32_t* needed) {
            return GetFileSecurity(sourceFolder, sourceName, part, buffer, length, needed);
        },
        [&](SecurityPart part, void* buffer, std::uint32_t length, std::uint32_t* needed) {
            return GetFileSecurity(destFolder, destName, part, buffer, length, needed);
        });
}

bool SameSecurity(const std::string& source, const std::string& dest) {
    return SameParts(
        [&](SecurityPart part, void* buffer, std::uint32_t length, std::uint32_t* needed) {
            return GetFileSecurity(source, part, buffer, length, needed);
        },
        [&](SecurityPart part, void* buffer, std::uint32_t length, std::uint32_t* needed) {
            return GetFileSecurity(dest, part, buffer, length, needed);
        });
}

}  // namespace tessik
