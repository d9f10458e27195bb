// The user's filter rules in a run: what the scan and the counting pass leave
// out of the source, and what the purge spares in the destination. An entry
// is matched by its path below its own tree's top, so a destination entry
// meets the rules its source counterpart would.
#include "run.h"
#include "path_filter.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/folder.h"

namespace tessik {
namespace {

// `path` below `root`, with '/' between its names as the rules have them.
std::string RulePath(const std::string& root, const std::string& path) {
    std::string relative = PathBelow(root, path);
    for (char& c : relative)
        if (IsPathSeparator(c)) c = '/';
    return relative;
}

}  // namespace

bool Run::IsLeftOut(const std::string& root, const std::string& path, bool isFolder) const {
    return m_pFilter && !m_pFilter->IsEmpty() && m_pFilter->LeavesOut(RulePath(root, path), isFolder);
}

bool Run::HoldsLeftOut(const CFolder& folder) const {
    // A folder that cannot be listed holds nothing known; its deletion meets
    // the same listing and fails as it would without rules.
    CFileFind find;
    bool more = find.FindFile(folder);
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        const std::string name = find.GetFileName();
        const bool isFolder = find.Kind() == EntryKind::Directory;
        if (IsLeftOut(m_strDest, folder.PathOf(name), isFolder)) return true;
        CFolder child;
        if (isFolder && child.OpenChild(folder, name).ok() && HoldsLeftOut(child)) return true;
    }
    return false;
}

Run::FilterVerdict Run::FilterVerdictOf(const CFolder& folder, const std::string& name,
                                                           bool isFolder) const {
    if (!IsLeftOut(m_strDest, folder.PathOf(name), isFolder)) return FilterVerdict::None;
    return m_bDeleteExcluded ? FilterVerdict::Taken : FilterVerdict::Spared;
}

bool Run::SparesInside(const CFolder& folder, const std::string& name, CFolder& child) const {
    if (!m_pFilter || m_pFilter->IsEmpty() || m_bDeleteExcluded) return false;
    return child.OpenChild(folder, name).ok() && HoldsLeftOut(child);
}

Run::Deletion Run::DiscardPurged(Worker& worker, const CFolder& folder, const std::string& name) {
    CFolder child;
    if (!SparesInside(folder, name, child)) return DiscardEntryAt(worker, folder, name);
    // The folder stays for what the rules leave out in it; the rest of it
    // goes as the purge would take it.
    CFileFind find;
    bool more = find.FindFile(child);
    Deletion result = Deletion::Deleted;
    while (more && m_bStopped == 0) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        const std::string inner = find.GetFileName();
        if (FilterVerdictOf(child, inner, find.Kind() == EntryKind::Directory) == FilterVerdict::Spared) continue;
        const Deletion deletion = DiscardPurged(worker, child, inner);
        if (deletion == Deletion::Stop) return Deletion::Stop;
        if (deletion == Deletion::PassedOver) result = Deletion::PassedOver;
    }
    return result;
}

void Run::PlanPurged(Worker& worker, const CFolder& folder, const std::string& name) {
    CFolder child;
    if (!SparesInside(folder, name, child)) {
        PlanRemoval(worker, folder.PathOf(name));
        return;
    }
    CFileFind find;
    bool more = find.FindFile(child);
    std::int64_t listed = 0;
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        ++listed;
        const std::string inner = find.GetFileName();
        if (FilterVerdictOf(child, inner, find.Kind() == EntryKind::Directory) != FilterVerdict::Spared)
            PlanPurged(worker, child, inner);
    }
    std::lock_guard lock(m_totalsLock);
    m_totals.m_nDestEntries += listed;
}

}  // namespace tessik
