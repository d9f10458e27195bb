#pragma once
// File object for chunked copying. Not thread-safe; one thread uses one
// object. Destroying an open object closes it, its failure unseen.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "file_status.h"
#include "folder.h"
#include "sys_status.h"

namespace tessik {

class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Every call that can fail returns its failure (sys_status.h) with the
    // file's path: the path it was opened by, or folder.PathOf(name).

    // Opens an existing regular file for reading; others may go on reading and
    // writing it. A link, FIFO, socket or device is refused without blocking.
    SysStatus OpenRead(const std::string& path);
    // Creates the file, or empties an existing one, for writing. A new file is
    // readable by its owner only until its status is written. A link at the
    // path is refused, never followed.
    SysStatus OpenCreate(const std::string& path);
    // OpenRead of the entry `name` of `folder` (folder.h); a link there is
    // refused (FoundLink), never followed.
    SysStatus OpenRead(const CFolder& folder, const std::string& name);
    // The same, with the file's status (file_status.h) as it was when it was
    // opened, before anything was read: on POSIX the one the open itself
    // read through the descriptor (so the status is that of the data that
    // is open, whatever takes the name meanwhile); on Windows read by name
    // just before the open, which can touch the access time.
    SysStatus OpenRead(const CFolder& folder, const std::string& name, FileStatus& status);
    // Creates the new file `name` in `folder` for writing (and reading back,
    // ReadAt), readable and writable by its owner alone until its status is
    // written. Never opens what is already there: a taken name (a link
    // included) fails with Exists.
    SysStatus CreateNew(const CFolder& folder, const std::string& name);

    bool IsOpen() const { return m_fd >= 0; }
    // The path of the file open or last opened; empty before the first open.
    const std::string& Path() const { return m_strPath; }

    // The status write of a file this object created (CreateNew) and still
    // has open, through its handle: the record's last-access and last-write
    // times (a last-write time of 0 writes none), the creation time where
    // the system sets one, and with TimesAndAttributes its attributes too.
    // Nothing is looked up by name, and the data written before stays
    // writable through this object.
    enum class StatusParts { Times, TimesAndAttributes };
    SysStatus SetStatus(const FileStatus& status, StatusParts parts);
    // The file's length as it was when it was opened; nullopt when not open.
    std::optional<std::uint64_t> GetLength() const;

    // Reads up to `count` bytes; 0 at end of file.
    SysResult<std::size_t> Read(void* buffer, std::size_t count);
    // Writes all `count` bytes; a write that stores nothing fails as a full
    // disk (NoSpace).
    SysStatus Write(const void* buffer, std::size_t count);
    // Copies up to `count` bytes from this file, at its position, to `dest`,
    // in the kernel where it can and through `buffer` (at least `count` bytes)
    // where it cannot; the bytes copied, 0 at end of file. A failed read
    // carries this file's path, a failed write `dest`'s. A file with holes
    // keeps them: a chunk is then either data or up to `count` bytes of hole,
    // which `dest` gets as a hole too (it must have been empty at open), its
    // bytes counted as copied. Where the system cannot tell the holes, or
    // `dest` cannot keep them, the rest is copied byte for byte.
    SysResult<std::size_t> CopyChunkTo(CFile& dest, void* buffer, std::size_t count);
    // From now on the holes of this file are copied as the zeros they read
    // as: for a destination that cannot keep a hole (FAT fills each one it
    // is given, fusefat refuses to lengthen a file at all).
    void CopyHolesAsData() { m_bHoles = false; }
    // Whether the last CopyChunkTo skipped a hole (its bytes read as zeros
    // and were not passed through the buffer) rather than copied data.
    bool LastChunkWasHole() const { return m_bLastChunkHole; }
    // From now on every chunk of data passes through the caller's buffer,
    // which then holds what was read (none is copied in the kernel).
    void CopyThroughCallerBuffer() { m_bKernelCopy = false; }
    // Reads up to `count` bytes from `offset` on, wherever the position
    // stands; 0 at end of file.
    SysResult<std::size_t> ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    // Pushes what was written to this file onto the disk.
    SysStatus SyncToDisk();
    // Asks the system to forget the file's cached pages, so that the next
    // read comes from the disk (POSIX, once the file is synced); where the
    // system cannot (Windows), nothing happens.
    void DropCachedPages() noexcept;
    // Closes the file; a failed close is the file's last failure (data the
    // system held back may not have reached the disk). Success when nothing
    // was open.
    SysStatus Close();

private:
    // Reads until `count` bytes or the end of this file into `buffer` and
    // writes what it read to `dest`; the way every system copies where its
    // kernel cannot.
    SysResult<std::size_t> CopyThroughBuffer(CFile& dest, void* buffer, std::size_t count);
    // Closes what is open, forgets the last file's state, and takes `path`
    // as the path of the file to be opened.
    void Reset(std::string path);
    // POSIX: keeps `fd` (the result of an open, -1 on failure) when it is a
    // regular file; closes it otherwise.
    SysStatus AdoptForReading(int fd);
    // The failure of `operation` on this file with the thread's last system
    // error, read first thing.
    SysStatus LastError(const char* operation) const;

    int m_fd = -1;
    std::string m_strPath;
    bool m_bKernelCopy = true;  // cleared once the kernel refuses to copy between the two files
    bool m_bKernelCopied = false;  // set once the kernel has copied a byte of this file
    std::uint64_t m_nOpenLength = 0;
    // POSIX: the status the open for reading found, and its whole mode.
    FileStatus m_openStatus;
    std::uint32_t m_nOpenMode = 0;
    bool m_bAtEnd = false;  // a chunk copy met the end of this file: the next one brings nothing
    bool m_bLastChunkHole = false;  // the last chunk copy skipped a hole
    // The file may have holes: copied region by region. Set at open where
    // the file takes fewer blocks than its length (POSIX) or is marked sparse
    // (Windows).
    bool m_bHoles = false;
    bool m_bMarkedSparse = false;  // Windows: this destination was marked sparse, so it may keep a hole

    // The sparse copy's step, on both systems: skips a hole (returns its
    // bytes, at most `count`) on this file and on `dest`, which then has at
    // least the length up to the hole's end; or narrows `count` to the data
    // region that begins here (returns 0), or sets m_bAtEnd. Clears m_bHoles
    // where the system cannot tell the regions or `dest` cannot keep a hole,
    // both files left where they were. Fails when a file cannot be moved or
    // `dest` lengthened.
    SysResult<std::size_t> SkipHole(CFile& dest, std::size_t& count);
    // Copies up to `count` bytes of data, as CopyChunkTo does; fails as it.
    SysResult<std::size_t> CopyData(CFile& dest, void* buffer, std::size_t count);
};

}  // namespace tessik
