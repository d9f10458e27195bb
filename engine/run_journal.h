#pragma once
// The journal a run with a backup folder keeps of what it did to the
// destination, in a file at the top of the backup folder, so that the run
// can be undone (undo_run.h): each entry it moved into the backup folder and
// from where, each file or link it made, each folder it made, each entry it
// could not bring back (attributes written, an entry deleted outright).
//
// The format is plain UTF-8-safe text, one entry per line, fields split by
// a tab, paths with backslash, tab, CR and LF escaped, each line ending in a
// checksum of its own text:
//
//   tessik-journal  1                                    (the format's version)
//   dest    PATH  VOLUME  OBJECT  START                  (who the destination was)
//   mkdir   SEQ   PATH
//   made    SEQ   PATH  KIND  SIZE  MTIME
//   aside   SEQ   PATH  BACKUP  KIND  SIZE  MTIME
//   move    SEQ   FROM  TO  KIND  SIZE  MTIME
//   attrs   SEQ   PATH
//   gone    SEQ   PATH
//   end     SEQ   completed|stopped
//
// Each entry is written with one write of its own, straight to the system,
// once its action is done: a run killed at any point leaves a journal that
// claims nothing it did not do. What it did after its last line (one action
// per copy worker at most) is not in it, and an undo leaves that as it is: a
// file made stays, an entry moved aside stays in the backup folder. A line
// cut short by the kill has no line end or a wrong checksum and is left out
// when it is the last; anywhere else the journal counts as damaged, and so
// it does when its numbers have a gap (a write that failed).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/entry_identity.h"
#include "platform/file.h"
#include "platform/file_status.h"
#include "platform/folder.h"

namespace tessik {

// The names of journals at the top of a backup folder begin with this.
inline constexpr const char* kJournalPrefix = ".tessik-journal-";
inline constexpr int kJournalVersion = 1;

// What the journal tells of an entry, enough to know it again: its kind,
// size and last-write time as the run left it.
struct JournalStatus {
    EntryKind m_kind = EntryKind::File;
    std::uint64_t m_size = 0;
    TimeValue m_mtime = 0;
    bool operator==(const JournalStatus&) const = default;
};
JournalStatus JournalStatusOf(const FileStatus& status);

struct JournalEntry {
    enum class Kind { MakeFolder, Made, Aside, Move, Attributes, Gone, End };
    Kind m_kind = Kind::Made;
    std::uint64_t m_nSeq = 0;
    std::string m_strPath;    // relative to the destination ("from" of a move)
    std::string m_strOther;   // Aside: the path below the backup folder; Move: "to"
    JournalStatus m_status;   // Made, Aside, Move
    bool m_bCompleted = false;  // End: the run went to its end
};

// One line of the journal, with its line end.
std::string JournalLine(const std::vector<std::string>& fields);
// The fields of one line (without its line end), or nullopt when its
// checksum does not match.
std::optional<std::vector<std::string>> ParseJournalLine(const std::string& line);

struct JournalContent {
    std::string m_strDest;         // the destination's path as the run was given it
    EntryIdentity m_destIdentity;  // who it was
    TimeValue m_tStart = 0;
    std::vector<JournalEntry> m_entries;  // in the order the run did them
    bool m_bEnded = false;                // an end line: the run ended without being killed
    bool m_bTornTail = false;             // the last line was cut short and left out
    std::string m_strDamage;              // why the journal cannot be trusted; empty when it can
};
// Reads a journal's text.
JournalContent ParseJournal(const std::string& text);
// Reads the journal `name` of the open folder `folder`.
SysResult<std::string> ReadJournalText(const CFolder& folder, const std::string& name);

// The folders on the way to `names` below `root` (all but the last name)
// that are missing, as paths below `root`, outermost first: what a move to
// there makes, for the journal.
std::vector<std::string> FoldersMissingOnTheWay(const CFolder& root, const std::vector<std::string>& names);

// The journal of the run going on. Any copy worker may call it; a lock
// keeps one line whole after the other.
class CRunJournal {
public:
    // Starts a run's journal into the folder `root` gives (the backup folder,
    // made on the first call where needed) for the destination `dest`;
    // nothing is written until the first entry. `opened`, when set, is told
    // the journal's name once it stands.
    // `destRoot`, the run's handle on the destination, is what the journal
    // names (by its path when null).
    void Begin(const std::string& dest, std::function<SysResult<std::shared_ptr<const CFolder>>()> root,
               std::function<void(const std::string& name)> opened = {},
               std::shared_ptr<const CFolder> destRoot = nullptr);
    // No journal for this run.
    void Off();
    bool IsOn() const;

    void NoteMadeFolder(const std::string& path);
    // A file or link the run made at `path`, the entry `name` of `folder`
    // (its status read now); a null folder leaves the status unknown.
    void NoteMade(const std::string& path, const CFolder* folder, const std::string& name);
    void NoteAside(const std::string& path, const std::string& backupPath, const FileStatus& status);
    void NoteMove(const std::string& from, const std::string& to, const FileStatus& status);
    void NoteAttributes(const std::string& path);
    void NoteGone(const std::string& path);
    // The run's last entry; the journal is closed.
    void End(bool completed);

    // The journal's name in the backup folder; empty while none was made.
    std::string Name() const;
    // Why the journal is incomplete (it could not be made or written);
    // empty when it is whole.
    std::string Failure() const;

private:
    // Writes one entry; called under m_lock.
    void Write(std::vector<std::string> fields);
    bool OpenFile();  // under m_lock

    mutable std::mutex m_lock;  // guards everything below
    bool m_bOn = false;
    std::string m_strDest;
    std::shared_ptr<const CFolder> m_pDestRoot;
    std::function<SysResult<std::shared_ptr<const CFolder>>()> m_fnRoot;
    std::function<void(const std::string&)> m_fnOpened;
    CFile m_file;
    std::string m_strName;
    std::uint64_t m_nSeq = 0;
    std::string m_strFailure;
};

}  // namespace tessik
