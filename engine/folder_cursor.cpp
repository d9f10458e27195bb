#include "folder_cursor.h"

#include <algorithm>
#include <string_view>

#include "platform/file_ops.h"

namespace tessik {

void CFolderCursor::SetRoot(const std::string& root, const CFolder* held) {
    if (root == m_strRoot && held == m_pHeld) return;
    CloseAll();
    m_strRoot = root;
    m_pHeld = held;
}

void CFolderCursor::CloseAll() {
    m_chain.Clear();
    m_held.clear();
    m_root.Close();
    m_other.Close();
}

bool CFolderCursor::Components(const std::string& path, std::vector<std::string>& names) const {
    names.clear();
    if (m_strRoot.empty()) return false;
    // Walked up with the platform's own idea of a path, so that no separator
    // is spelled here: the jobs' paths are the root joined with names.
    // Views into `path` alone: a deep tree's paths are long, and a copy per
    // level would make every job cost the square of its depth.
    const std::string rootText(ParentFolder(JoinPath(m_strRoot, "x")));
    const std::string_view root = rootText;
    std::string_view at = path;
    while (at != root) {
        const std::string_view up = ParentFolder(at);
        if (up == at || up.size() >= at.size()) return false;  // reached the top: not below the root
        const std::string_view name = BaseName(at);
        if (name != ".") names.emplace_back(name);  // "root/." names the root
        at = up;
    }
    std::reverse(names.begin(), names.end());
    return true;
}

SysResult<const CFolder*> CFolderCursor::Root(Held held) {
    // A root removed since it was opened is looked for afresh; the chain
    // below it goes with it.
    if (m_root.IsOpen() && (held == Held::Trusted || !m_root.IsRemoved())) return &m_root;
    m_chain.Clear();
    m_held.clear();
    const SysStatus opened = m_pHeld != nullptr ? m_root.OpenSame(*m_pHeld) : m_root.OpenRoot(m_strRoot);
    // Named by the root's path as the user gave it.
    if (!opened.ok()) return SysStatus::Failure(opened.code(), "open", m_strRoot);
    return &m_root;
}

SysResult<const CFolder*> CFolderCursor::Open(const std::string& path, Held trust) {
    std::vector<std::string> names;
    if (!Components(path, names)) {
        // Outside the roots: opened afresh every time, nothing ties it to
        // the previous job.
        if (SysStatus opened = m_other.OpenRoot(path); !opened.ok()) return opened;
        return &m_other;
    }
    if (names.empty()) return Root(trust);

    for (HeldFolder& held : m_held) {
        if (held.names != names) continue;
        // A folder removed since it was opened (and perhaps made again under
        // its name) must not take the next files: they would vanish with it.
        // It is looked for afresh.
        if (trust == Held::Trusted || !held.folder.IsRemoved()) {
            held.lastUse = ++m_nUses;
            return &held.folder;
        }
        held.folder.Close();
        held.names.clear();
        break;
    }
    const SysResult<const CFolder*> root = Root();
    if (!root.ok()) return root;
    CFolder opened;
    // Where the one call fails, the walk finds the level that failed (or,
    // after a race, the folder after all).
    if (!opened.OpenBeneath(**root, names).ok()) return Walk(names);

    if (m_held.capacity() < kHeldFolders) m_held.reserve(kHeldFolders);  // no pointer handed out moves
    HeldFolder* slot = nullptr;
    for (HeldFolder& held : m_held)
        if (held.names.empty()) slot = &held;
    if (slot == nullptr && m_held.size() < kHeldFolders) slot = &m_held.emplace_back();
    if (slot == nullptr) {
        slot = &m_held.front();
        for (HeldFolder& held : m_held)
            if (held.lastUse < slot->lastUse) slot = &held;
    }
    slot->names = std::move(names);
    slot->folder = std::move(opened);
    slot->lastUse = ++m_nUses;
    return &slot->folder;
}

SysResult<const CFolder*> CFolderCursor::Walk(const std::vector<std::string>& names) {
    // Keep the levels that the path shares with the open chain.
    std::size_t keep = 0;
    while (keep < names.size() && keep < m_chain.Depth() && m_chain.NameAt(keep + 1) == names[keep]) ++keep;
    if (m_chain.HasBase()) {
        m_chain.Truncate(keep);
        // One check of the deepest folder kept serves: a folder with entries
        // cannot be removed, so its ancestors are still there too. One that
        // cannot be opened again is looked for afresh from the root.
        const SysResult<const CFolder*> kept = m_chain.Deepest();
        if (!kept.ok() || (*kept)->IsRemoved()) {
            m_chain.Clear();
            keep = 0;
        }
    }
    if (!m_chain.HasBase()) m_chain.Borrow(m_root);
    for (std::size_t i = keep; i < names.size(); ++i)
        if (SysResult<const CFolder*> level = m_chain.Descend(names[i]); !level.ok()) return level;
    return m_chain.Deepest();
}

SysResult<const CFolder*> CFolderCursor::OpenParent(const std::string& path, std::string& name, Held held) {
    name = std::string(BaseName(path));
    return Open(std::string(ParentFolder(path)), held);
}

bool CFolderCursor::DropIfRemoved(const std::string& path) {
    std::vector<std::string> names;
    if (!Components(path, names)) return false;  // a folder outside the root is opened afresh each time
    if (names.empty()) {
        if (!m_root.IsOpen() || !m_root.IsRemoved()) return false;
        (void)Root();  // looks for it afresh, the folders below with it
        return true;
    }
    for (HeldFolder& held : m_held) {
        if (held.names != names) continue;
        if (!held.folder.IsRemoved()) return false;
        held.folder.Close();
        held.names.clear();
        return true;
    }
    return false;  // a folder reached by the walk, which checks its levels itself each time
}

void CFolderCursor::CloseBelow(const std::string& path) {
    std::vector<std::string> names;
    if (!Components(path, names)) return;  // a folder outside the root is opened afresh each time
    std::size_t keep = 0;
    while (keep < names.size() && keep < m_chain.Depth() && m_chain.NameAt(keep + 1) == names[keep]) ++keep;
    m_chain.Truncate(keep);
    for (HeldFolder& held : m_held) {
        if (held.names.size() > names.size() && std::equal(names.begin(), names.end(), held.names.begin())) {
            held.folder.Close();
            held.names.clear();
        }
    }
}

}  // namespace tessik
