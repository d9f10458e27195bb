#include "folder_cursor.h"

#include <algorithm>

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
    m_levels.clear();
    m_other.Close();
}

bool CFolderCursor::Components(const std::string& path, std::vector<std::string>& names) const {
    names.clear();
    if (m_strRoot.empty()) return false;
    // Walked up with the platform's own idea of a path, so that no separator
    // is spelled here: the jobs' paths are the root joined with names.
    const std::string root(ParentFolder(JoinPath(m_strRoot, "x")));
    std::string at = path;
    while (at != root) {
        const std::string up(ParentFolder(at));
        if (up == at || up.size() >= at.size()) return false;  // reached the top: not below the root
        const std::string name(BaseName(at));
        if (name != ".") names.push_back(name);  // "root/." names the root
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
    while (keep < names.size() && keep + 1 < m_levels.size() && m_levels[keep + 1].name == names[keep]) ++keep;
    // A folder removed since it was opened (and perhaps made again under its
    // name) must not take the next files: they would vanish with it. One
    // check of the deepest folder kept serves: a folder with entries cannot
    // be removed, so its ancestors are still there too.
    if (!m_levels.empty() && m_levels[keep].folder.IsRemoved()) {
        m_levels.clear();
        keep = 0;
    }
    if (m_levels.empty()) {
        CFolder root;
        if (m_pHeld != nullptr ? !root.OpenSame(*m_pHeld) : !root.OpenRoot(m_strRoot)) {
            if (failedPath != nullptr) *failedPath = m_strRoot;
            return nullptr;
        }
        m_levels.push_back({std::string(), std::move(root)});
    }
    m_levels.resize(keep + 1);
    for (std::size_t i = keep; i < names.size(); ++i) {
        CFolder child;
        if (!child.OpenChild(m_levels.back().folder, names[i])) {
            if (failedPath != nullptr) *failedPath = m_levels.back().folder.PathOf(names[i]);
            return nullptr;
        }
        m_levels.push_back({names[i], std::move(child)});
    }
    return &m_levels.back().folder;
}

const CFolder* CFolderCursor::OpenParent(const std::string& path, std::string& name, std::string* failedPath) {
    name = std::string(BaseName(path));
    return Open(std::string(ParentFolder(path)), failedPath);
}

void CFolderCursor::CloseBelow(const std::string& path) {
    std::vector<std::string> names;
    if (!Components(path, names)) return;  // a folder outside the root is opened afresh each time
    std::size_t keep = 0;
    while (keep < names.size() && keep + 1 < m_levels.size() && m_levels[keep + 1].name == names[keep]) ++keep;
    if (m_levels.size() > keep + 1) m_levels.resize(keep + 1);
}

}  // namespace tessik
