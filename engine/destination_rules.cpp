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

namespace {

// Whether `name` is UTF-8 with a lone surrogate allowed (WTF-8, the form
// the Windows layer gives a name that is not valid UTF-16, which Windows
// keeps): no stray byte, cut-off or overlong sequence, nothing past U+10FFFF.
bool IsUnicodeName(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const std::size_t length =
            lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > name.size()) return false;
        std::uint32_t code =
            length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next >> 6) != 2) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string NameRefusal(const std::string& name, const VolumeCaps& caps) {
    if (!caps.m_bWindowsNames || name.empty()) return {};
    const bool forbidden = name.find_first_of(":*?\"<>|") != std::string::npos;
    const bool badEnd = name.back() == '.' || name.back() == ' ';
    if (forbidden || badEnd) return kWindowsNameReason;
    // FAT, exFAT, NTFS and SMB keep names as UTF-16: bytes that are no UTF-8
    // have no name there, and the kernel's drivers refuse them as an invalid
    // argument.
    return IsUnicodeName(name) ? std::string() : std::string(kNotUnicodeNameReason);
}

std::string SizeRefusal(std::uint64_t size, const VolumeCaps& caps) {
    if (size <= caps.m_nLargestFile) return {};
    if (caps.m_nLargestFile == 0xFFFFFFFFull) return "the file system holds no file of 4 GiB or more";
    return "the file system holds no file larger than " + std::to_string(caps.m_nLargestFile) + " bytes";
}

std::string CaseClashReason(const std::string& passedOver, const std::string& kept) {
    return "the destination does not tell " + passedOver + " from " + kept;
}

bool JoinsNames(const VolumeCaps& caps) { return caps.m_bFoldsCase || caps.m_bFoldsForm || caps.m_bDecomposesNames; }

std::string NameKey(const std::string& name, const VolumeCaps& caps) {
    // A destination that stores names decomposed lists a source's composed
    // name decomposed: the two are one name there even where it looks names
    // up in one form only.
    const bool forms = caps.m_bFoldsForm || caps.m_bDecomposesNames;
    std::string key = forms ? DecomposedForm(name) : name;
    if (caps.m_bFoldsCase) key = FoldCase(key);
    // A letter's other case can have a form of its own.
    return forms && caps.m_bFoldsCase ? DecomposedForm(key) : key;
}

bool SpelledAsSource(const std::string& destName, const std::string& sourceName, const VolumeCaps& caps) {
    if (destName == sourceName) return true;
    return caps.m_bDecomposesNames && DecomposedForm(destName) == DecomposedForm(sourceName);
}

namespace {

// How `name`, one of two that differ in form alone, is written.
const char* FormWords(const std::string& name) {
    if (name == ComposedForm(name)) return "composed";
    if (name == DecomposedForm(name)) return "decomposed";
    return "partly composed";
}

}  // namespace

std::string NameClashReason(const std::string& passedOver, const std::string& kept) {
    if (DecomposedForm(passedOver) != DecomposedForm(kept)) return CaseClashReason(passedOver, kept);
    return "the destination does not tell " + passedOver + " (" + FormWords(passedOver) + ") from " + kept + " (" +
           FormWords(kept) + "), the same name in two Unicode forms";
}

}  // namespace tessik
