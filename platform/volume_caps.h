#pragma once
// What the file system under a destination folder keeps and refuses: whether
// it tells names apart by letter case or by Unicode form, how finely it
// keeps times, the largest file it holds, whether it keeps permission bits,
// holes and hard links, and whether it follows the Windows rules for names.
// A run learns it once, before it writes anything; what the run then
// compares and writes is the engine's decision.
#include <cstdint>
#include <string>

#include "folder.h"

namespace tessik {

struct VolumeCaps {
    // The file system's name as the system gives it ("vfat", "fuse.fusefat",
    // "NTFS"); empty when it gives none.
    std::string m_strFileSystem;
    // Two names that differ in letter case only name one entry.
    bool m_bFoldsCase = false;
    // A name written with composed characters is listed back decomposed
    // (name_form.h), as HFS+ and some NAS shares store names.
    bool m_bDecomposesNames = false;
    // Two names that differ in their Unicode form only name one entry: a
    // name is found in either form.
    bool m_bFoldsForm = false;
    // Last-write times are kept to this many whole seconds (FAT: 2).
    int m_nTimeGrain = 1;
    // The largest file it holds, in bytes.
    std::uint64_t m_nLargestFile = UINT64_MAX;
    // Permission bits read back as they were written.
    bool m_bKeepsModes = true;
    // A file's holes stay holes; where they do not, a hole costs its whole length.
    bool m_bKeepsHoles = true;
    bool m_bHardLinks = true;
    // Names with : * ? " < > | or ending in a dot or a space are refused or
    // stored altered.
    bool m_bWindowsNames = false;
    // Times are kept in local time (FAT): a change of time zone or daylight
    // saving moves every time it shows by whole hours.
    bool m_bLocalTime = false;
    // A long name is given an 8.3 short name too ("ZZZZZZ~1.TXT" for
    // "zzzzzzzzzz1.txt"), and either name finds the file (vfat; NTFS where
    // the volume makes them; not exFAT).
    bool m_bShortNames = false;
    bool operator==(const VolumeCaps&) const = default;
};

// What the file system of `folder` keeps. With a `scratch` name (one entry
// of `folder` that nothing holds, a temporary of the run's own) the probe
// makes a folder of that name, tries its writes inside it, and removes it
// with everything in it before it returns; with an empty `scratch` it writes
// nothing and learns what the system tells and what the folder's own entries
// show. Never raises; what cannot be learned keeps the value a local disk has.
VolumeCaps ProbeVolume(const CFolder& folder, const std::string& scratch);

// Whether the volume that holds `folder` still answers, asked through the
// folder's handle (a status of the volume, which a FUSE daemon or a network
// share must answer itself). Never raises.
bool IsVolumeReachable(const CFolder& folder);

// `name` as a file system that folds case compares it: two names with the
// same folded form are one entry there. Bytes that are no UTF-8 stay as they are.
std::string FoldCase(const std::string& name);

}  // namespace tessik
