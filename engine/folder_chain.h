#pragma once
// A chain of folder handles from a base folder down, one level per name, that
// keeps only a bounded number of them open however deep it goes: the deepest
// kRecentLevels levels, and above them at most kMarkLevels more, evenly
// spaced. A level let go is opened again when it is needed, from the nearest
// level still held, one name at a time relative to its parent and never
// through a link (FailureKind::FoundLink), as it was opened the first time.
// So a tree of any depth costs time, never the process's supply of
// descriptors, and no full path is ever used to come back.
//
// Not thread-safe; one thread uses one chain. Not movable: the base it
// borrows, or owns, stays where it is.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/folder.h"

namespace tessik {

class CFolderChain {
public:
    static constexpr std::size_t kRecentLevels = 12;
    static constexpr std::size_t kMarkLevels = 12;

    CFolderChain() = default;
    CFolderChain(const CFolderChain&) = delete;
    CFolderChain& operator=(const CFolderChain&) = delete;

    // Makes `base` level 0, the chain otherwise empty. Borrowed: it must stay
    // open for as long as the chain is used. Owned: the chain keeps it.
    void Borrow(const CFolder& base);
    void Own(CFolder base);
    // Closes every handle, the base's too when owned; the chain is empty.
    void Clear();
    bool HasBase() const { return m_pBorrowed != nullptr || m_owned.IsOpen(); }

    // The levels below the base, and the name of level `level` (1 to Depth()).
    std::size_t Depth() const { return m_levels.size(); }
    const std::string& NameAt(std::size_t level) const { return m_levels[level - 1].name; }

    // Steps down into the folder `name` of the deepest level, which is opened
    // again first when it was let go. The new deepest folder, or the failure
    // (whose path is that of the folder that could not be opened) with the
    // chain as it was.
    SysResult<const CFolder*> Descend(const std::string& name);
    // The deepest folder (the base when the chain has no levels), opened again
    // when it was let go; or the failure, as Descend.
    SysResult<const CFolder*> Deepest();
    // Drops the levels below `depth`, closing their handles.
    void Truncate(std::size_t depth);

    // The handles open now, the base's included; for tests.
    std::size_t OpenHandles() const;

private:
    struct Level {
        std::string name;
        CFolder folder;  // closed when let go
    };
    const CFolder& Base() const { return m_pBorrowed != nullptr ? *m_pBorrowed : m_owned; }
    const CFolder& FolderAt(std::size_t level) const {
        return level == 0 ? Base() : m_levels[level - 1].folder;
    }
    // Whether level `level` stays open in a chain `depth` levels deep.
    static bool Keeps(std::size_t level, std::size_t depth);
    // Lets go of the levels above the deepest that a chain this deep no
    // longer keeps.
    void LetGo();

    const CFolder* m_pBorrowed = nullptr;
    CFolder m_owned;
    std::vector<Level> m_levels;  // [0] is level 1, the base's child
};

}  // namespace tessik
