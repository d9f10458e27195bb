#include "folder_cursor.h"

#include <algorithm>
#include <string_view>

#include "platform/file_exception.h"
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

const CFolder* CFolderCursor::Open(const std::string& path, std::string* failedPath) {
    std::vector<std::string> names;
    if (!Components(path, names)) {
        // Opened afresh every time: nothing ties it to the previous job.
        if (!m_other.OpenRoot(path)) {
            if (failedPath != nullptr) *failedPath = path;
            return nullptr;
        }
        return &m_other;
    }

    // Keep the levels that the new path shares with the open chain.
    std::size_t keep = 0;
    while (keep < names.size() && keep < m_chain.Depth() && m_chain.NameAt(keep + 1) == names[keep]) ++keep;
    if (m_chain.HasBase()) {
        m_chain.Truncate(keep);
        // A folder removed since it was opened (and perhaps made again under
        // its name) must not take the next files: they would vanish with it.
        // One check of the deepest folder kept serves: a folder with entries
        // cannot be removed, so its ancestors are still there too. One that
        // cannot be opened again is looked for afresh from the root.
        const CFolder* kept = m_chain.Deepest();
        if (kept == nullptr || kept->IsRemoved()) {
            m_chain.Clear();
            keep = 0;
        }
    }
    if (!m_chain.HasBase()) {
        CFolder root;
        if (m_pHeld != nullptr ? !root.OpenSame(*m_pHeld) : !root.OpenRoot(m_strRoot)) {
            if (failedPath != nullptr) *failedPath = m_strRoot;
            return nullptr;
        }
        m_chain.Own(std::move(root));
    }
    for (std::size_t i = keep; i < names.size(); ++i)
        if (m_chain.Descend(names[i], failedPath) == nullptr) return nullptr;
    return m_chain.Deepest(failedPath);
}

const CFolder* CFolderCursor::OpenParent(const std::string& path, std::string& name, std::string* failedPath) {
    name = std::string(BaseName(path));
    return Open(std::string(ParentFolder(path)), failedPath);
}

void CFolderCursor::CloseBelow(const std::string& path) {
    std::vector<std::string> names;
    if (!Components(path, names)) return;  // a folder outside the root is opened afresh each time
    std::size_t keep = 0;
    while (keep < names.size() && keep < m_chain.Depth() && m_chain.NameAt(keep + 1) == names[keep]) ++keep;
    m_chain.Truncate(keep);
}

}  // namespace tessik
