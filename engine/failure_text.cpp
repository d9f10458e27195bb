/*
 * Words failure prompts from a message or path plus the system's text for an error code, and
 * judges from the failure's kind and the volume's free room whether later writes are hopeless too.
 */
#include "failure_text.h"

#include "platform/sys_status.h"
#include "platform/volume_space.h"

namespace tessik {

std::string WithReason(const std::string& message, int code) {
    const std::string reason = code != 0 ? SystemErrorText(code) : std::string();
    return reason.empty() ? message : message + "\n" + reason;
}

std::string PathAndReason(const std::string& path, int code) { return path + " " + SystemErrorText(code); }

std::optional<std::string> DestinationExhausted(FailureKind kind, const CFolder& destFolder) {
    if (kind == FailureKind::ReadOnlyVolume)
        return std::string("The destination's file system is read-only: nothing more can be written there.");
    if (kind != FailureKind::NoSpace) return std::nullopt;
    const std::optional<VolumeSpace> space = GetVolumeSpace(destFolder);
    if (!space) return std::nullopt;
    // Tested before the bytes, since a volume without inodes may have plenty of bytes free; an
    // unknown count skips this test.
    if (space->m_nFreeEntries && *space->m_nFreeEntries == 0)
        return "The destination's file system has no free inodes left (" + std::to_string(space->m_nFreeBytes) +
               " bytes are free, but no new file or folder can be made there).";
    // The limit is 65536: 65535 free bytes count as full, 65536 do not.
    if (space->m_nFreeBytes < kFullBelowBytes) return std::string("The destination is full.");
    return std::nullopt;
}

}  // namespace tessik
