#include "destination_rules.h"

#include <algorithm>

namespace tessik {

Likeness LikenessFor(const VolumeCaps& caps, TimeValue modifyWindow) {
    Likeness likeness;
    likeness.m_nTimeWindow = std::max<TimeValue>(modifyWindow, caps.m_nTimeGrain - 1);
    likeness.m_bModes = caps.m_bKeepsModes;
    return likeness;
}

bool SameAttributes(const FileAttributes& source, const FileAttributes& dest, const Likeness& likeness) {
    if (likeness.m_bModes) return source == dest;
    return (source.word & ~kAttrReadOnly) == (dest.word & ~kAttrReadOnly);
}

FileAttributes AttributesToWrite(const FileAttributes& source, const FileAttributes& dest, const Likeness& likeness) {
    return likeness.m_bModes ? source : dest;
}

std::string NameRefusal(const std::string& name, const VolumeCaps& caps) {
    if (!caps.m_bWindowsNames || name.empty()) return {};
    const bool forbidden = name.find_first_of(":*?\"<>|") != std::string::npos;
    const bool badEnd = name.back() == '.' || name.back() == ' ';
    return forbidden || badEnd ? std::string(kWindowsNameReason) : std::string();
}

std::string SizeRefusal(std::uint64_t size, const VolumeCaps& caps) {
    if (size <= caps.m_nLargestFile) return {};
    if (caps.m_nLargestFile == 0xFFFFFFFFull) return "the file system holds no file of 4 GiB or more";
    return "the file system holds no file larger than " + std::to_string(caps.m_nLargestFile) + " bytes";
}

std::string CaseClashReason(const std::string& passedOver, const std::string& kept) {
    return "the destination does not tell " + passedOver + " from " + kept;
}

}  // namespace tessik
