#pragma once
// A handle on an open folder. The engine reaches every entry of a tree
// through the handle of the folder that holds it, never by a full path: a
// folder is opened once, one component at a time below the tree's root, and
// a link that someone swaps in for a folder on the way is never followed.
// So nothing outside the tree is read, written or deleted, whatever changes
// during a run, and no path length limit of the system applies below the
// root.
//
// The calls that work relative to a folder take the folder and the name of
// one entry in it (a single component: no separator, not "." or ".."; such
// a name fails with FailureKind::Other). An empty name means the folder
// itself where a call says so. Their declarations sit beside the path forms
// in file_status.h, file_ops.h, file.h, file_find.h and security.h.
//
// Not thread-safe; one thread uses one object. Several objects may name the
// same folder.
#include <cstdint>
#include <string>
#include <vector>

#include "sys_status.h"

namespace tessik {

class CFolder {
public:
    CFolder() = default;
    ~CFolder();
    CFolder(CFolder&& other) noexcept;
    CFolder& operator=(CFolder&& other) noexcept;
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;

    // The opens below never raise. A failure (operation "open") names the
    // path of the folder that was to be opened; OpenRoot has closed this
    // object by then, the others leave it as it was.

    // Opens the folder at `path` as the root of a tree. The path is the
    // user's: links in it are followed, the last component included.
    // FailureKind::NotFound when nothing is there, NotFolder when something
    // else is.
    SysStatus OpenRoot(const std::string& path);

    // Opens the folder `name` of `parent`, never following a link: a link
    // there fails with FailureKind::FoundLink, any other entry that is no
    // folder with NotFolder, nothing there with NotFound; the failure names
    // parent.PathOf(name). `parent` may be this very object: it then steps
    // down into its child (and stays as it was when that fails).
    SysStatus OpenChild(const CFolder& parent, const std::string& name);

    // Opens the folder that `other` holds once more, as a handle of its own
    // (with its own listing position), whatever name leads to it now: a
    // folder renamed, replaced or unmounted away since `other` was opened is
    // still the one opened here. Path() is `other`'s, and so is a failure's
    // path. `other` may not be this very object.
    SysStatus OpenSame(const CFolder& other);
    // Opens the folder that `names` (one entry's name a level) lead to below
    // `base`, never following a link on the way and never leaving `base`: a
    // link at any level fails with FailureKind::FoundLink. Where the system
    // resolves such a path in one call (Linux's openat2 with RESOLVE_BENEATH
    // and RESOLVE_NO_SYMLINKS) it is one call, else one open a level. Path()
    // is base's joined with the names, and so is a failure's path, whatever
    // level failed (a caller that must name it walks the levels with
    // OpenChild). `base` may not be this very object.
    SysStatus OpenBeneath(const CFolder& base, const std::vector<std::string>& names);

    bool IsOpen() const { return m_hFolder != kNoHandle; }
    // True when the open folder has been removed since it was opened: the
    // handle still holds it, but no name leads to it any more (what is made
    // in it is lost with it). False when it cannot be told.
    bool IsRemoved() const;
    // Closes the handle; nothing is raised.
    void Close();

    // The path by which the folder was reached: the root's path and the names
    // below it. For messages and full paths in listings only; no call uses it
    // to reach the folder.
    const std::string& Path() const { return m_strPath; }
    // Path() joined with `name`.
    std::string PathOf(const std::string& name) const;

    // The operating system's handle (a descriptor on POSIX, a HANDLE on
    // Windows); for platform/ alone.
    std::intptr_t Handle() const { return m_hFolder; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    // The one-call form of OpenBeneath, where the system has one; Failed
    // puts the failure in `failure`.
    enum class OneCall { Opened, Failed, Unavailable };
    OneCall OpenBeneathInOneCall(const CFolder& base, const std::vector<std::string>& names, SysStatus& failure);
    std::intptr_t m_hFolder = kNoHandle;
    std::string m_strPath;
};

// True when `name` is one entry's name: not empty, no separator, not "." or
// "..". The relative calls refuse any other name.
bool IsSingleComponent(const std::string& name);

}  // namespace tessik
