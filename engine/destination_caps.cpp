// What the run learns of its destination's file system before it writes
// anything, and what follows from it on the way: the source entries the
// destination cannot hold, and the case or Unicode form of a name renamed
// in the source.
#include <unordered_set>
#include <vector>

#include "run.h"
#include "platform/sys_status.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {

void Run::LearnDestination(const CFolder* destRoot) {
    if (m_givenCaps) {
        m_destCaps = *m_givenCaps;
    } else if (destRoot != nullptr) {
        // A plan writes nothing, so it learns only what the system and the
        // destination's own entries tell.
        m_destCaps = ProbeVolume(*destRoot, m_bPlanOnly ? std::string() : NextTemporaryName());
    } else {
        m_destCaps = {};
    }
    m_likeness = LikenessFor(m_destCaps, m_nModifyWindow);
    m_likeness.m_bWholeHourShifts = m_bTimeShiftOk;
    if (destRoot != nullptr) (void)m_destRoot.OpenSame(*destRoot);
    if (!m_destCaps.m_bKeepsModes) {
        std::lock_guard lock(m_reportLock);
        m_destNotes.push_back(
            "the destination does not keep permission bits: they were neither compared nor written");
    }
}

std::string Run::DestinationRefusal(const std::string& name, EntryKind kind, std::uint64_t size,
                                              std::unordered_map<std::string, std::string>& keptNames,
                                              const std::unordered_map<std::string, std::string>& shortAliases) const {
    std::string why = NameRefusal(name, m_destCaps);
    if (why.empty() && kind == EntryKind::File) why = SizeRefusal(size, m_destCaps);
    // Passed over before it takes its folded name: the long name it could
    // stand for keeps that.
    if (const auto alias = shortAliases.find(name); why.empty() && alias != shortAliases.end())
        return ShortAliasReason(name, alias->second);
    if (!why.empty() || !JoinsNames(m_destCaps)) return why;
    // The first of the names the destination cannot tell apart, in listing
    // order, is mirrored; that order is the same on every run.
    const auto [kept, added] = keptNames.emplace(NameKey(name, m_destCaps), name);
    return added ? std::string() : NameClashReason(name, kept->second);
}

bool Run::DestinationGone(int code) {
    if (m_bDestGone) return true;
    if (ClassifyError(code) != FailureKind::Unreachable || !m_destRoot.IsOpen() || IsVolumeReachable(m_destRoot))
        return false;
    // Every worker ends at its next test of the flag; those whose own step
    // fails on the lost destination come here and end without a word.
    m_bDestGone = true;
    RequestStop();
    return true;
}

void Run::CountTimeShift(TimeValue shift) {
    if (!m_destCaps.m_bLocalTime) return;
    ++m_nTimesCompared;
    constexpr TimeValue kHour = 3600;
    if (shift == 0 || shift % kHour != 0 || shift > kShiftHours * kHour || shift < -kShiftHours * kHour) return;
    ++m_nHoursShifted[shift / kHour + kShiftHours];
}

void Run::NoteTimeShift() {
    const int compared = m_nTimesCompared;
    for (int hours = -kShiftHours; hours <= kShiftHours; ++hours) {
        const int shifted = m_nHoursShifted[hours + kShiftHours];
        if (shifted == 0 || shifted * 2 <= compared) continue;
        const int count = hours < 0 ? -hours : hours;
        const std::string amount = std::to_string(count) + (count == 1 ? " hour " : " hours ");
        std::lock_guard lock(m_reportLock);
        m_destNotes.push_back(
            "most files at the destination show times " + amount + (hours > 0 ? "after" : "before") +
            " their source's, as a file system that keeps local time does after a change of time zone or "
            "daylight saving: a file changed within that time and of the same size" +
            (hours > 0 ? " was taken as up to date" : " was copied again") +
            "; compare the contents to be sure (rsync --checksum does)");
        return;
    }
}

void Run::RecordRefused(const std::string& path, const std::string& reason) {
    {
        std::lock_guard lock(m_reportLock);
        m_refusedEntries.push_back({path, reason});
    }
    RecordPassedOver(path);
}

std::unordered_map<std::string, std::string> Run::ShortAliasesOf(const CFolder& sourceFolder) const {
    if (!m_destCaps.m_bShortNames) return {};
    CFolder own;
    if (!own.OpenSame(sourceFolder).ok()) return {};
    std::vector<std::string> names;
    CFileFind find;
    bool more = find.FindFile(own);
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) names.push_back(find.GetFileName());
    }
    return ShortAliasClashes(names, m_destCaps);
}

Run::NamesByFold Run::SourceNamesByFold(const CFolder& sourceFolder) const {
    NamesByFold byFold;
    CFileFind find;
    bool more = find.FindFile(sourceFolder);
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) byFold.emplace(NameKey(find.GetFileName(), m_destCaps), find.GetFileName());
    }
    return byFold;
}

std::unordered_set<std::string> Run::DestSpelling(const CFolder* destFolder) const {
    std::unordered_set<std::string> names;
    if (!JoinsNames(m_destCaps) || destFolder == nullptr) return names;
    CFileFind find;
    bool more = find.FindFile(*destFolder);
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        names.insert(find.GetFileName());
        // Where names are stored decomposed, a source name in another form
        // is spelled as the destination holds it.
        if (m_destCaps.m_bDecomposesNames) names.insert(DecomposedForm(find.GetFileName()));
    }
    return names;
}

bool Run::IsRespelled(const std::unordered_set<std::string>& spelling, const std::string& name) const {
    if (spelling.empty() || spelling.count(name) != 0) return false;
    return !m_destCaps.m_bDecomposesNames || spelling.count(DecomposedForm(name)) == 0;
}

void Run::NoteRespelling(const std::unordered_set<std::string>& spelling, const std::string& name) {
    // Where the probe could not write, whether the destination stores names
    // decomposed is a guess from its entries: a name in another form counts,
    // so that the run, which knows, decides.
    if (!m_bPlanOnly || spelling.empty() || spelling.count(name) != 0) return;
    std::lock_guard lock(m_totalsLock);
    ++m_totals.m_nRespelled;
}

void Run::MatchCase(const NamesByFold& byFold, const CFolder& destFolder) {
    if (byFold.empty() || !JoinsNames(m_destCaps)) return;
    // Listed whole before any rename, so the listing never sees its own changes.
    std::vector<std::string> names;
    {
        CFileFind find;
        bool more = find.FindFile(destFolder);
        while (more) {
            more = find.FindNextFile();
            if (!find.IsDots()) names.push_back(find.GetFileName());
        }
    }
    for (const std::string& name : names) {
        const auto source = byFold.find(NameKey(name, m_destCaps));
        if (source == byFold.end() || SpelledAsSource(name, source->second, m_destCaps)) continue;
        // By way of a temporary name: the system takes a rename onto a name
        // it has already seen lead to the same entry for no change at all.
        // A file system that cannot rename keeps the old spelling: the entry
        // still holds the source's content.
        const std::string temporary = NextTemporaryName();
        if (!RenameEntry(destFolder, name, temporary).ok()) continue;
        if (!RenameEntry(destFolder, temporary, source->second).ok()) (void)RenameEntry(destFolder, temporary, name);
    }
}

FileStatus Run::StatusToWrite(const FileStatus& source, const CFolder& folder,
                                        const std::string& name) const {
    if (m_likeness.m_bModes) return source;
    FileStatus written = source;
    FileStatus now;
    if (GetFileStatus(folder, name, now)) {
        written.m_attribute = now.m_attribute;
        written.m_mode = now.m_mode;
    }
    return written;
}

}  // namespace tessik
