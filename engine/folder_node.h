#pragma once
// What the copy workers share about one destination folder of a run.
//
// Two gates keep a folder's jobs in the order a single worker would carry
// them out: "made" opens once the folder stands at the destination (its
// JobMakeDir is done, or it stood there when it was listed), "ready" once its
// JobEnterDir (the purge) is done. A JobEnterDir waits for "made"; the files
// copied into the folder and the folders made in it wait for "ready". Every
// gate is opened by a job that was queued before the jobs that wait for it,
// and the queue hands jobs out first in, first out, so the oldest job in
// progress never waits: the workers cannot deadlock.
//
// The folder's times are set once its content is complete: the scanner
// holds the folder while it lists it, and every job that adds or removes an
// entry in it holds it until the job is done. The last release sets them.
#include <atomic>
#include <memory>
#include <string>

#include "platform/file_status.h"

namespace tessik {

struct FolderNode {
    FolderNode(std::string source, std::string dest, TimeValue sourceTime, TimeValue destTime, bool made)
        : m_strSource(std::move(source)),
          m_strDest(std::move(dest)),
          m_tSourceTime(sourceTime),
          m_tDestTime(destTime),
          m_bMade(made) {}

    const std::string m_strSource;
    const std::string m_strDest;
    const TimeValue m_tSourceTime;  // the source folder's last-write time when it was listed
    const TimeValue m_tDestTime;    // the destination's when it was listed; 0 when it did not stand
    std::atomic<bool> m_bMade;
    std::atomic<bool> m_bReady{false};
    // Set once a job has worked inside the folder: its times must be looked at again.
    std::atomic<bool> m_bTouched{false};
    // The scanner's hold while it lists the folder, and one per job in flight.
    std::atomic<int> m_nHolds{1};

    void Hold() { m_nHolds.fetch_add(1); }
    // True for the release that leaves the content complete.
    bool Release() { return m_nHolds.fetch_sub(1) == 1; }
    // Whether the folder's times may already be right, so that they need
    // not be written: nothing worked inside it and they agreed at listing.
    bool TimesMayBeKept() const { return !m_bTouched && m_tDestTime != 0 && m_tDestTime == m_tSourceTime; }
};

using FolderRef = std::shared_ptr<FolderNode>;

}  // namespace tessik
