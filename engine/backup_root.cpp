#include "backup_root.h"

#include <algorithm>

#include "platform/last_error.h"
#include "platform/file_ops.h"

namespace tessik {

std::vector<std::string> NamesBelow(std::string relative) {
    std::vector<std::string> names;
    while (!relative.empty() && relative != ".") {
        const std::string parent(ParentFolder(relative));
        names.insert(names.begin(), std::string(BaseName(relative)));
        if (parent == relative) break;
        relative = parent;
    }
    return names;
}

void CBackupRoot::Reset(const std::string& backupDir, const std::string& dest, std::vector<std::string> belowDest,
                        std::shared_ptr<const CFolder> destRoot) {
    std::lock_guard lock(m_lock);
    m_strBackupDir = backupDir;
    m_strDest = dest;
    m_pDestRoot = std::move(destRoot);
    m_belowDest = std::move(belowDest);
    m_pRoot.reset();
    m_bHaveIdentity = false;
    m_ancestors.clear();
}

SysResult<std::shared_ptr<const CFolder>> CBackupRoot::Root(bool make) {
    std::lock_guard lock(m_lock);
    if (m_pRoot) return m_pRoot;
    if (m_strBackupDir.empty()) return SysStatus::OfKind(FailureKind::NotFound, "open", "");
    if (!m_belowDest.empty()) {
        if (SysStatus opened = OpenInsideDest(make); !opened.ok()) return opened;
        return m_pRoot;
    }
    auto root = std::make_shared<CFolder>();
    if (SysStatus opened = root->OpenRoot(m_strBackupDir); !opened.ok()) {
        if (!make || opened.kind() != FailureKind::NotFound) return opened;
        if (SysStatus made = CreateDirectory(m_strBackupDir); !made.ok() && made.kind() != FailureKind::Exists)
            return made;
        if (SysStatus again = root->OpenRoot(m_strBackupDir); !again.ok()) return again;
    }
    m_bHaveIdentity = GetEntryIdentity(*root, "", m_identity).ok();
    m_pRoot = std::move(root);
    return m_pRoot;
}

SysStatus CBackupRoot::OpenInsideDest(bool make) {
    auto folder = std::make_shared<CFolder>();
    if (SysStatus opened = m_pDestRoot ? folder->OpenSame(*m_pDestRoot) : folder->OpenRoot(m_strDest); !opened.ok())
        return opened;
    std::vector<EntryIdentity> ancestors;
    for (std::size_t i = 0; i < m_belowDest.size(); ++i) {
        EntryIdentity identity;
        if (GetEntryIdentity(*folder, "", identity).ok()) ancestors.push_back(identity);
        const std::string& name = m_belowDest[i];
        SysStatus opened = folder->OpenChild(*folder, name);
        if (opened.ok()) continue;
        const bool last = i + 1 == m_belowDest.size();
        // The folders on the way are noted even while the backup folder is
        // not there yet: a purge must not take them before it is made.
        if (last && opened.kind() == FailureKind::NotFound) m_ancestors = ancestors;
        if (!make || !last || opened.kind() != FailureKind::NotFound) return opened;
        if (SysStatus made = CreateDirectory(*folder, name); !made.ok() && made.kind() != FailureKind::Exists)
            return made;
        if (SysStatus again = folder->OpenChild(*folder, name); !again.ok()) return again;
    }
    m_ancestors = std::move(ancestors);
    m_bHaveIdentity = GetEntryIdentity(*folder, "", m_identity).ok();
    m_pRoot = std::move(folder);
    return {};
}

bool CBackupRoot::IsOneOf(const CFolder& folder, const std::string& name, bool withAncestors) {
    bool inside = false;
    {
        std::lock_guard lock(m_lock);
        if (m_strBackupDir.empty()) return false;
        inside = !m_belowDest.empty();
        // Known before the first look at the destination's entries.
        if (inside && !m_pRoot && m_ancestors.empty()) (void)OpenInsideDest(false);
    }
    EntryIdentity entry;
    // Outside the destination, only a link of the destination can lead to
    // it (a user's dest/backup pointing at another drive): that link is
    // looked at as what it leads to.
    if (!GetEntryIdentity(folder, name, entry, inside ? LinkRule::AsItself : LinkRule::Followed).ok()) return false;
    std::lock_guard lock(m_lock);
    if (m_bHaveIdentity && entry == m_identity) return true;
    return withAncestors && std::find(m_ancestors.begin(), m_ancestors.end(), entry) != m_ancestors.end();
}

bool CBackupRoot::Holds(const CFolder& folder, const std::string& name) { return IsOneOf(folder, name, true); }

bool CBackupRoot::IsBackupFolder(const CFolder& folder, const std::string& name) {
    {
        // Only a folder inside the destination can be met by the scan, and
        // only under its own name: the others are passed by without a look.
        std::lock_guard lock(m_lock);
        if (m_strBackupDir.empty() || m_belowDest.empty() || name != m_belowDest.back()) return false;
    }
    return IsOneOf(folder, name, false);
}

}  // namespace tessik
