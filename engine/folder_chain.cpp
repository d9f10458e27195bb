#include "folder_chain.h"

namespace tessik {
namespace {

// The spacing of the kept levels above the recent ones in a chain `depth`
// levels deep: a multiple of kRecentLevels, doubled until at most
// kMarkLevels of them fit, so that coming back up from any level opens at
// most that many folders.
std::size_t MarkSpacing(std::size_t depth) {
    std::size_t spacing = CFolderChain::kRecentLevels;
    while (depth / spacing > CFolderChain::kMarkLevels) spacing *= 2;
    return spacing;
}

}  // namespace

void CFolderChain::Borrow(const CFolder& base) {
    Clear();
    m_pBorrowed = &base;
}

void CFolderChain::Own(CFolder base) {
    Clear();
    m_owned = std::move(base);
}

void CFolderChain::Clear() {
    m_levels.clear();
    m_owned.Close();
    m_pBorrowed = nullptr;
}

bool CFolderChain::Keeps(std::size_t level, std::size_t depth) {
    return level == 0 || level + kRecentLevels > depth || level % MarkSpacing(depth) == 0;
}

void CFolderChain::LetGo() {
    const std::size_t depth = m_levels.size();
    if (depth <= kRecentLevels) return;
    // The level that has just left the recent ones, and, when the spacing
    // has just grown, the marks that no longer fall on it.
    const std::size_t leaving = depth - kRecentLevels;
    if (!Keeps(leaving, depth)) m_levels[leaving - 1].folder.Close();
    const std::size_t spacing = MarkSpacing(depth);
    if (spacing != MarkSpacing(depth - 1)) {
        for (std::size_t level = spacing / 2; level < leaving; level += spacing / 2)
            if (!Keeps(level, depth)) m_levels[level - 1].folder.Close();
    }
}

SysResult<const CFolder*> CFolderChain::Deepest() {
    const std::size_t depth = m_levels.size();
    std::size_t held = depth;
    while (held > 0 && !m_levels[held - 1].folder.IsOpen()) --held;
    for (std::size_t level = held + 1; level <= depth; ++level) {
        Level& at = m_levels[level - 1];
        const CFolder& parent = FolderAt(level - 1);
        if (SysStatus opened = at.folder.OpenChild(parent, at.name); !opened.ok()) return opened;
        // Only what a chain this deep keeps stays open on the way down.
        if (level - 1 > held && !Keeps(level - 1, depth)) m_levels[level - 2].folder.Close();
    }
    return &FolderAt(depth);
}

SysResult<const CFolder*> CFolderChain::Descend(const std::string& name) {
    const SysResult<const CFolder*> parent = Deepest();
    if (!parent.ok()) return parent;
    CFolder child;
    if (SysStatus opened = child.OpenChild(**parent, name); !opened.ok()) return opened;
    m_levels.push_back({name, std::move(child)});
    LetGo();
    return &m_levels.back().folder;
}

void CFolderChain::Truncate(std::size_t depth) {
    if (depth < m_levels.size()) m_levels.resize(depth);
}

std::size_t CFolderChain::OpenHandles() const {
    std::size_t open = Base().IsOpen() ? 1 : 0;
    for (const Level& level : m_levels) open += level.folder.IsOpen() ? 1 : 0;
    return open;
}

}  // namespace tessik
