#pragma once
// A file written a piece at a time while something goes on (the record of a
// run), and the per-user folder where the program keeps such state. Each
// write goes straight to the system, unbuffered, so what was written stays
// when the program is killed; a write at an offset mends a part written
// earlier in place. Not thread-safe: one thread, or one lock, per object.
// Never raises; every call that can fail says how in its SysStatus.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys_status.h"

namespace tessik {

class CRecordFile {
public:
    CRecordFile() = default;
    ~CRecordFile();
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    enum class Create {
        New,      // a taken name fails (Exists); readable by its owner alone; a link is never followed
        Replace,  // an existing file is emptied, as a shell's ">" does (a link to it is followed)
    };
    SysStatus Open(const std::string& path, Create how);
    bool IsOpen() const { return m_handle >= 0; }
    // Writes all of `bytes` after what the file holds.
    SysStatus Append(std::string_view bytes);
    // Writes `bytes` over the file's content from `offset` on. Fails on what
    // cannot be written at an offset (a pipe or terminal named by the user).
    SysStatus WriteAt(std::uint64_t offset, std::string_view bytes);
    // The bytes this object has appended (its own end of file).
    std::uint64_t Size() const { return m_nSize; }
    // Pushes what was written to the disk; a file with nothing to push (a
    // terminal, a pipe) succeeds, as does a closed object.
    SysStatus Flush();
    void Close();

private:
    std::intptr_t m_handle = -1;  // a descriptor (POSIX) or a HANDLE (Windows); -1 when closed
    std::uint64_t m_nSize = 0;
    std::string m_strPath;  // as opened, for the failures' statuses
};

// The program's own folder of per-user state: $XDG_STATE_HOME/tessik, or
// ~/.local/state/tessik where that is unset or not absolute (POSIX);
// %LOCALAPPDATA%\Tessik (Windows). Empty when the system tells none. The
// folder need not exist.
std::string ProgramStateFolder();

// Makes `path` a folder, with every folder above it that is missing, each
// readable by its owner alone (POSIX). Succeeds when it then stands as a
// folder; NotFolder when something else stands there or on the way.
SysStatus CreateFolderPath(const std::string& path);

}  // namespace tessik
