#include "up_to_date.h"

#include <vector>

#include "platform/file_exception.h"
#include "platform/security.h"

namespace tessik {
namespace {

// One security part of an entry as its blob; false when it cannot be read.
bool ReadPart(const CFolder& folder, const std::string& name, SecurityPart part, std::vector<unsigned char>& blob) {
    blob.resize(64);
    std::uint32_t needed = 0;
    bool read =
        GetFileSecurity(folder, name, part, blob.data(), static_cast<std::uint32_t>(blob.size()), &needed);
    if (!read && LastSystemError() == kErrorInsufficientBuffer) {
        blob.resize(needed);
        read = GetFileSecurity(folder, name, part, blob.data(), needed, &needed);
    }
    if (read) blob.resize(needed);
    return read;
}

}  // namespace

bool SameOwnerAndGroup(const CFolder& sourceFolder, const std::string& sourceName, const CFolder& destFolder,
                       const std::string& destName) {
    std::vector<unsigned char> wanted;
    std::vector<unsigned char> held;
    for (const SecurityPart part : {SecurityPart::Owner, SecurityPart::Group}) {
        if (!ReadPart(sourceFolder, sourceName, part, wanted)) continue;
        if (!ReadPart(destFolder, destName, part, held) || held != wanted) return false;
    }
    return true;
}

}  // namespace tessik
