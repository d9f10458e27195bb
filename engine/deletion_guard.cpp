/*
 * Works only from the totals of a finished plan and changes nothing: one function decides whether
 * to ask, the other words the counts.
 */
#include "deletion_guard.h"

namespace tessik {
namespace {

std::string Counted(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

bool IsLargeDeletion(const ActionTotals& plan) {
    const std::int64_t deletions = plan.EntriesToDelete();
    // Must come first: an empty source with nothing to delete then raises no question.
    if (deletions == 0) return false;
    if (plan.m_nSourceRootEntries == 0 && plan.m_nDestEntries > 0) return true;
    // Doubling avoids the rounding of a halved odd count. Both tests are strict: 11 of 22 entries
    // is exactly half and passes, 11 of 21 does not.
    return deletions > kDeletionHandful && deletions * 2 > plan.m_nDestEntries;
}

std::string DeletionCountsText(const ActionTotals& plan, const std::string& dest) {
    std::string text;
    if (plan.m_nSourceRootEntries == 0) text = "The source folder is empty. ";
    text += "The run would " + std::string(plan.m_nMovedToBackup > 0 ? "delete or move away " : "delete ") +
            std::to_string(plan.EntriesToDelete()) + " of the " +
            Counted(plan.m_nDestEntries, "entry", "entries") + " of the destination folder " + dest +
            " (" + Counted(plan.m_nFilesToDelete, "file", "files") + ", " +
            Counted(plan.m_nFoldersToDelete, "folder", "folders");
    // Still inside the parenthesis opened above, which the return closes.
    if (plan.m_nMovedToBackup > 0)
        text += ", " + Counted(plan.m_nMovedToBackup, "entry", "entries") + " to the backup folder";
    return text + ").";
}

}  // namespace tessik
