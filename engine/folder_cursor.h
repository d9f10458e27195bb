#pragma once
// The copy thread's way to a folder of a tree: the folder handles from the
// tree's root down to the folder of the last job, kept open, so that the next
// job in the same folder or nearby opens at most the components that differ.
// However deep the tree, only a bounded number of them stay open (a
// CFolderChain): the rest are opened again from the nearest one held when a
// job needs them, so depth costs time and never the run.
// Every folder below the root is opened relative to its parent without
// following a link, so a link swapped in for a folder anywhere on the way is
// refused (FailureKind::FoundLink) rather than followed out of the tree.
//
// A path that does not lie below the root (the root's own parent, or any path
// when no root is set) is opened as a root of its own, links in it followed:
// the user named it.
//
// Used by one thread at a time.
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

    // The open folder at `path`. nullptr on failure, the reason in
    // LastSystemError() and the path of the folder that could not be opened
    // in `failedPath`.
    const CFolder* Open(const std::string& path, std::string* failedPath = nullptr);
    // The open folder that holds the entry at `path`, and the entry's name.
    const CFolder* OpenParent(const std::string& path, std::string& name, std::string* failedPath = nullptr);

    // Closes the handles of the folders below `path` (which may be about to
    // go or be replaced); `path` itself and its ancestors stay open.
    void CloseBelow(const std::string& path);
    void CloseAll();

private:
    // The names of `path` below the root; false when `path` is not below it.
    bool Components(const std::string& path, std::vector<std::string>& names) const;

    std::string m_strRoot;
    const CFolder* m_pHeld = nullptr;  // the run's handle on the root; null: opened by its path
    CFolderChain m_chain;  // based on the root when it is open, one level per component
    CFolder m_other;       // the last folder opened outside the root
};

}  // namespace tessik
