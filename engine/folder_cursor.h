#pragma once
// A copy worker's way to the folders of a tree. The last few folders its
// jobs worked in stay open, so jobs of one folder open it once however the
// jobs of several folders come mixed in the queue (the scan threads list
// folders side by side). A folder not held is opened below the root's handle
// in one call where the system has one (CFolder::OpenBeneath), never
// following a link and never leaving the tree; where that call fails, the
// folder is walked to one level at a time from the handles of the folders
// above it (a CFolderChain: however deep the tree, only a bounded number of
// them stay open), which also names the level that failed. So a link
// swapped in for a folder anywhere on the way is refused
// (FailureKind::FoundLink) rather than followed out of the tree.
//
// Outside the roots: a path that does not lie below the root (the root's
// own parent, or any path when no root is set) is the one case opened by
// its whole path, as a root of its own, links in it followed: the user
// named it.
//
// Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "folder_chain.h"
#include "platform/folder.h"

namespace tessik {

class CFolderCursor {
public:
    // The tree's root as the user gave it, and the handle that holds it where
    // the run holds one: the root is then opened afresh from that handle (the
    // folder the run began with), never by its path, so a root renamed or
    // unmounted away meanwhile is still the one reached. `held` must outlive
    // the cursor's use of it. A change closes every handle.
    void SetRoot(const std::string& root, const CFolder* held = nullptr);

    // Whether a folder held open is checked, before it is handed out again,
    // for having been removed since it was opened (and perhaps made again
    // under its name): Checked costs a status read of its handle. Trusted
    // hands it out as it is, for a caller that only reads in it: the removal
    // then shows as a name that cannot be found, and the caller asks
    // DropIfRemoved before it tells the user.
    enum class Held { Checked, Trusted };

    // The open folder at `path`, or the failure, whose path is that of the
    // folder that could not be opened (`path` or one on the way to it).
    SysResult<const CFolder*> Open(const std::string& path, Held held = Held::Checked);
    // The open folder that holds the entry at `path`, and the entry's name.
    SysResult<const CFolder*> OpenParent(const std::string& path, std::string& name, Held held = Held::Checked);
    // Closes the handle held for the folder at `path` when that folder has
    // been removed since it was opened, so that the next Open looks for it
    // afresh; false when it still stands (or none is held).
    bool DropIfRemoved(const std::string& path);

    // Closes the handles of the folders below `path` (which may be about to
    // go or be replaced); `path` itself and its ancestors stay open.
    void CloseBelow(const std::string& path);
    void CloseAll();

    // The most folders held besides the root and the walk's chain.
    static constexpr std::size_t kHeldFolders = 8;

private:
    // The names of `path` below the root; false when `path` is not below it.
    bool Components(const std::string& path, std::vector<std::string>& names) const;

    // The root's own handle, opened afresh when the last one was removed
    // (looked at only with Held::Checked).
    SysResult<const CFolder*> Root(Held held = Held::Checked);
    // The walk of the chain to the folder of `names`, one level at a time.
    SysResult<const CFolder*> Walk(const std::vector<std::string>& names);

    struct HeldFolder {
        std::vector<std::string> names;  // below the root
        CFolder folder;
        std::uint64_t lastUse = 0;
    };

    std::string m_strRoot;
    const CFolder* m_pHeld = nullptr;  // the run's handle on the root; null: opened by its path
    CFolder m_root;        // the root, opened from m_pHeld or its path
    CFolderChain m_chain;  // based on the root when it is open, one level per component
    std::vector<HeldFolder> m_held;  // at most kHeldFolders, the least recently used replaced
    std::uint64_t m_nUses = 0;
    CFolder m_other;       // the last folder opened outside the root
};

}  // namespace tessik
