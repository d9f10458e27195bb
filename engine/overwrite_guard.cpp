/*
 * Judges a plan's totals: whether it overwrites too much, what probably changed so many files, and
 * how to say so. CauseOfChanges weighs the counters and ChangeCauseText words its answer, which
 * GuardText appends to the deletion and overwrite counts. ByteEntropy, LooksRandom and
 * IsWholeHourShift are the tests for single files, and they keep no state.
 */
#include "overwrite_guard.h"

#include <cmath>

#include "deletion_guard.h"

namespace tessik {
namespace {

// A sample shorter than this tells nothing of its randomness: a few hundred
// bytes of text can hold nearly as many different byte values as bytes.
constexpr std::size_t kShortestSample = 1024;
// Random data of 1 KiB to 4 KiB measures 7.8 bits per byte and more; text,
// documents and the headers of most media stay far below.
constexpr double kRandomBits = 7.5;

}  // namespace

bool IsLargeOverwrite(const ActionTotals& plan) {
    // Both limits are strict: 11 updates among 21 files are large (22 > 21), 11 among 22 are not,
    // and 10 among 10 are still a handful.
    return plan.m_nFilesToUpdate > kOverwriteHandful && plan.m_nFilesToUpdate * 2 > plan.m_nDestFiles;
}

ChangeCause CauseOfChanges(const ActionTotals& plan) {
    const std::int64_t changed = plan.m_nFilesToUpdate + plan.m_nFilesToCreate;
    // The signs of encryption come before the hour shift, so they win when both hold. New
    // extensions are weighed against updates and creations together, as a renamed file counts as a
    // creation.
    if (changed > 0 && plan.m_nNewExtension * 2 > changed) return ChangeCause::LooksEncrypted;
    if (plan.m_nSampled > 0 && plan.m_nLookRandom * 2 > plan.m_nSampled) return ChangeCause::LooksEncrypted;
    // A single update that is not shifted by whole hours rules this cause out.
    if (plan.m_nFilesToUpdate > 0 && plan.m_nHourShifted == plan.m_nFilesToUpdate) return ChangeCause::HourShift;
    return ChangeCause::None;
}

std::string OverwriteCountsText(const ActionTotals& plan, const std::string& dest) {
    return "The run would overwrite " + std::to_string(plan.m_nFilesToUpdate) + " of the " +
           std::to_string(plan.m_nDestFiles) + (plan.m_nDestFiles == 1 ? " file" : " files") +
           " of the destination folder " + dest + ".";
}

std::string ChangeCauseText(const ActionTotals& plan) {
    switch (CauseOfChanges(plan)) {
        case ChangeCause::HourShift:
            return "Every changed file differs from its copy by a whole number of hours: that is what a change of "
                   "time zone or daylight-saving time looks like, not new content. --time-shift-ok takes such "
                   "times as equal.";
        case ChangeCause::LooksEncrypted:
            // Repeats the extension test of CauseOfChanges to learn which of the two signs
            // decided, so both must change together.
            return std::string(plan.m_nNewExtension * 2 > plan.m_nFilesToUpdate + plan.m_nFilesToCreate
                                   ? "Most changed files have a new extension that their copies do not have"
                                   : "The changed files' content cannot be told from random data") +
                   ": the source looks encrypted (as ransomware leaves it). Nothing has been written.";
        case ChangeCause::None: break;
    }
    return {};
}

std::string GuardText(const ActionTotals& plan, const std::string& dest) {
    std::string text;
    if (IsLargeDeletion(plan)) text = DeletionCountsText(plan, dest);
    if (IsLargeOverwrite(plan)) text += (text.empty() ? "" : " ") + OverwriteCountsText(plan, dest);
    // With neither count large, the deletion counts still open the text.
    if (text.empty()) text = DeletionCountsText(plan, dest);
    const std::string cause = ChangeCauseText(plan);
    if (!cause.empty()) text += " " + cause;
    return text;
}

double ByteEntropy(const unsigned char* bytes, std::size_t count) {
    if (count == 0) return 0;
    std::size_t seen[256] = {};
    for (std::size_t i = 0; i < count; ++i) ++seen[bytes[i]];
    double bits = 0;
    for (std::size_t n : seen) {
        // A value that never occurs must be skipped: log2(0) is minus infinity, and zero times
        // that is NaN, which would spoil the sum.
        if (n == 0) continue;
        const double p = static_cast<double>(n) / static_cast<double>(count);
        // Two values seen equally often give p = 0.5 and add half a bit each, 1 in all; 256
        // equally frequent values give 8.
        bits -= p * std::log2(p);
    }
    return bits;
}

bool LooksRandom(const unsigned char* bytes, std::size_t count) {
    return count >= kShortestSample && ByteEntropy(bytes, count) >= kRandomBits;
}

bool IsWholeHourShift(std::int64_t seconds) {
    const std::int64_t hours = seconds / 3600;
    // 7200 passes as 2 hours and -3600 as -1; 5400 leaves a remainder, 0 is no shift, and 54000 is
    // 15 hours, too far.
    return seconds % 3600 == 0 && hours != 0 && hours >= -14 && hours <= 14;
}

}  // namespace tessik
