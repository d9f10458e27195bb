#pragma once
// The guard before large deletions: a purge that would take most of the
// destination away is asked about before anything is written, since that is
// what a source on a drive that was not mounted looks like. Both front ends
// put the question, with this text, after a planning run.
#include <cstdint>
#include <string>

#include "run_action.h"

namespace tessik {

// Deletions up to this many never call for the question on their own.
inline constexpr std::int64_t kDeletionHandful = 10;

// True when the plan would delete every entry because the source folder has
// none while the destination has some, or more than half of the
// destination's entries and more than a handful.
bool IsLargeDeletion(const ActionTotals& plan);

// The counts, for a question or a refusal: "The run would delete 120 of the
// 130 entries of the destination folder /backup (100 files, 20 folders)."
std::string DeletionCountsText(const ActionTotals& plan, const std::string& dest);

}  // namespace tessik
