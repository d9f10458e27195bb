#pragma once
// The guard before mass overwrites, beside the one before large deletions
// (deletion_guard.h): a run that would overwrite most of the destination's
// files is asked about before anything is written, and the question says
// why so much changed where the plan shows it: every changed file off by
// whole hours (a change of time zone or daylight-saving time), or a source
// that looks encrypted (new extensions, content like random data).
#include <cstdint>
#include <string>

#include "run_action.h"

namespace tessik {

// Overwrites up to this many never call for the question on their own.
inline constexpr std::int64_t kOverwriteHandful = 10;

// True when the plan would overwrite more than half of the destination's
// files it compared, and more than a handful.
bool IsLargeOverwrite(const ActionTotals& plan);

enum class ChangeCause { None, HourShift, LooksEncrypted };

// Why so much changed, as far as the plan tells it.
ChangeCause CauseOfChanges(const ActionTotals& plan);

// The counts, for a question or a refusal: "The run would overwrite 120 of
// the 130 files of the destination folder /backup."
std::string OverwriteCountsText(const ActionTotals& plan, const std::string& dest);

// The explanation of CauseOfChanges, a sentence or two; empty for None.
std::string ChangeCauseText(const ActionTotals& plan);

// What the guard says about a plan it stops: the deletions' counts where
// they are large, the overwrites' where they are, and the cause.
std::string GuardText(const ActionTotals& plan, const std::string& dest);

// The Shannon entropy of `count` bytes in bits per byte (0 to 8).
double ByteEntropy(const unsigned char* bytes, std::size_t count);

// Whether a sample of a file's first bytes cannot be told from random
// data (compressed or encrypted content); false for a sample too short to
// tell.
bool LooksRandom(const unsigned char* bytes, std::size_t count);

// Whether `seconds`, a copy's time less its source's, is a whole number of
// hours from 1 to 14 either way.
bool IsWholeHourShift(std::int64_t seconds);

}  // namespace tessik
