#pragma once
// The rules that follow from what a destination's file system keeps
// (volume_caps.h): how times and attributes are compared there, and which
// source names it cannot hold. Each takes what the run learned and says what
// to do; none reads or writes anything itself.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_status.h"
#include "platform/name_form.h"
#include "platform/volume_caps.h"

namespace tessik {

// How a destination entry is compared with its source.
struct Likeness {
    // A destination last-write time this many seconds older than its
    // source's still counts as as new: the destination's time grain, or the
    // wider window the user asked for.
    TimeValue m_nTimeWindow = 0;
    // Whether permission bits (and the read-only state they carry) are
    // compared and written; not where the destination does not keep them.
    bool m_bModes = true;
    // A destination last-write time older than its source's by a whole
    // number of hours, up to 14, counts as the same (--time-shift-ok): what
    // a change of time zone or daylight-saving time does to the times of a
    // file system that keeps local time.
    bool m_bWholeHourShifts = false;
    bool operator==(const Likeness&) const = default;
};

// The comparison for a destination with `caps`, the user's window
// (--modify-window, seconds) taken where it is wider.
Likeness LikenessFor(const VolumeCaps& caps, TimeValue modifyWindow);

// Whether the attributes of a destination entry count as its source's.
bool SameAttributes(const FileAttributes& source, const FileAttributes& dest, const Likeness& likeness);

// What a status write should give a destination entry whose attributes are
// now `dest`: the source's, or, where modes are not kept, the entry's own,
// so that nothing is written that the file system would refuse or forget.
FileAttributes AttributesToWrite(const FileAttributes& source, const FileAttributes& dest, const Likeness& likeness);

// Why the destination cannot hold a source entry named `name` that is
// `size` bytes long (a folder: 0); empty when it can.
std::string NameRefusal(const std::string& name, const VolumeCaps& caps);
std::string SizeRefusal(std::uint64_t size, const VolumeCaps& caps);
// Why the entry `passedOver` of a folder that holds `kept` too is passed over
// on a destination that folds case.
std::string CaseClashReason(const std::string& passedOver, const std::string& kept);

// Whether the destination takes some different names for one entry: by
// letter case, or by Unicode form (name_form.h).
bool JoinsNames(const VolumeCaps& caps);
// The key of `name` at a destination with `caps`: two names with one key
// name one entry there, so every match of a destination name with a source
// name goes by it. The name itself where the destination tells all names apart.
std::string NameKey(const std::string& name, const VolumeCaps& caps);
// Whether the destination entry `destName`, the one the source entry
// `sourceName` has there, bears the source's name as far as the destination
// can: the same bytes, or, where it stores names decomposed, the same name in
// another form (a rename could change nothing there).
bool SpelledAsSource(const std::string& destName, const std::string& sourceName, const VolumeCaps& caps);
// Why the entry `passedOver` of a folder that holds `kept` too, with the
// same key, is passed over: the two names in words that show how they differ
// where they look the same (only their Unicode forms differ).
std::string NameClashReason(const std::string& passedOver, const std::string& kept);

// Where the destination gives long names 8.3 short names too (volume_caps.h),
// a source name shaped like one of them ("ZZZZZZ~1.TXT") can name the file
// of a long name ("zzzzzzzzzz1.txt") there. Such a name is passed over when
// its folder holds a long name whose short name it could be: the same first
// characters, as FAT makes them, before a "~" and digits, and the same
// extension. The long name is always the one kept.
//
// Whether `name` has the shape of a short name made for a long one: BASE~N
// or BASE~N.EXT, BASE 1 to 6 characters, N digits, at most 8 characters
// before the dot and 3 after it, in either case.
bool IsShortAliasShape(const std::string& name);
// Whether `name` is an 8.3 name itself, which needs no short name of its own.
bool IsShortName(const std::string& name);
// Whether a destination could give the long name `longName` the short name `alias`.
bool CouldBeShortAlias(const std::string& alias, const std::string& longName);
// Of the names of one source folder, those the destination with `caps`
// could take for another's short name, each with the first (in byte order)
// of the long names it could stand for; none where it gives no short names.
std::unordered_map<std::string, std::string> ShortAliasClashes(const std::vector<std::string>& names,
                                                               const VolumeCaps& caps);
// Why the source entry `alias` is passed over for the long name `longName`.
std::string ShortAliasReason(const std::string& alias, const std::string& longName);

// The words for a name the Windows rules refuse.
inline constexpr const char kWindowsNameReason[] =
    "the file system does not allow : * ? \" < > | or a name ending in a dot or a space";
// The words for a name that is not UTF-8, where names are kept as UTF-16.
inline constexpr const char kNotUnicodeNameReason[] =
    "the file system keeps names in Unicode, and this one is not valid UTF-8";

}  // namespace tessik
