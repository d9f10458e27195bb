#pragma once
// Directory listing, one object per listing, with one entry of look-ahead:
//
//   CFileFind find;
//   bool more = find.FindFile(dir);
//   while (more) { more = find.FindNextFile(); /* handle the current entry */ }
//
// Names are raw bytes exactly as the file system holds them. Not thread-safe;
// one thread uses one object.
#include <cstdint>
#include <memory>
#include <string>

#include "entry_identity.h"
#include "file_status.h"
#include "folder.h"
#include "sys_status.h"

namespace tessik {

class CFileFind {
public:
    CFileFind();
    ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts listing the directory `dir`. False when it cannot be read or has
    // no entry at all; Status() then tells why. No entry is current yet.
    bool FindFile(const std::string& dir);
    // Starts listing the open folder `folder`, as FindFile(path) does; the
    // listing has a handle of its own, so `folder` may close meanwhile, but
    // a folder is listed by one listing at a time. GetFilePath() joins
    // folder.Path() and the name. The entries' status reads go through the
    // folder's handle.
    bool FindFile(const CFolder& folder);
    // Makes the entry found ahead the current one and looks for the one after
    // it. False when there is none or the look-ahead fails (Status() then
    // tells why); the entry just made current is still valid.
    bool FindNextFile();
    void Close();

    // The failure that kept the listing from starting or ended it early
    // (operation "list", the folder's path); success when it ran to its end.
    const SysStatus& Status() const;

    // About the current entry. The kind comes from the listing where it can;
    // length, time and attributes cost one status read of the entry, made once.
    bool IsDots() const;
    bool IsDirectory() const;
    EntryKind Kind() const;
    // True when the entry's attribute word has any bit of `mask`.
    bool MatchesMask(std::uint32_t mask) const;
    std::string GetFileName() const;
    std::string GetFilePath() const;
    std::uint64_t GetLength() const;
    TimeValue GetLastWriteTime() const;
    // The attributes as the status query reports them (FileStatus::Attributes()).
    FileAttributes GetAttributes() const;
    // For a regular file with more than one name (hard links): its identity,
    // the same for each of its names; false for any other entry, and where
    // the listing does not tell (Windows).
    bool GetHardLinkIdentity(EntryIdentity& identity) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tessik
