#include "undo_run.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "backup_root.h"
#include "run_journal.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_move.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

constexpr const char* kProgressMark = ".undo-";
// A copy brought back across volumes is made under this name beside its
// place, with the step's number after it, and renamed once complete.
constexpr const char* kCopyBackPrefix = ".tessik-undo-";

std::string Reason(int code) {
    const std::string text = SystemErrorText(code);
    return text.empty() ? "error " + std::to_string(code) : text;
}

// Opens the folder `names` below `root`, one name at a time, never through a
// link; the failure is that of the level that could not be opened.
SysStatus OpenBelow(const CFolder& root, const std::vector<std::string>& names, CFolder& out) {
    if (SysStatus opened = out.OpenSame(root); !opened.ok()) return opened;
    for (const std::string& name : names)
        if (SysStatus opened = out.OpenChild(out, name); !opened.ok()) return opened;
    return {};
}

// What stands at a path below a root.
struct Look {
    enum class State { Absent, Present, Blocked } m_state = State::Absent;
    FileStatus m_status;
    std::string m_strWhy;  // Blocked: why it cannot be looked at
};

Look LookAt(const CFolder& root, const std::string& path) {
    Look look;
    std::vector<std::string> names = NamesBelow(path);
    if (names.empty()) {
        look.m_state = Look::State::Blocked;
        look.m_strWhy = "it names no entry";
        return look;
    }
    const std::string last = names.back();
    names.pop_back();
    CFolder parent;
    if (const SysStatus opened = OpenBelow(root, names, parent); !opened.ok()) {
        const FailureKind failure = opened.kind();
        if (failure == FailureKind::NotFound || failure == FailureKind::NotFolder) return look;
        look.m_state = Look::State::Blocked;
        look.m_strWhy = failure == FailureKind::FoundLink ? "a link stands in the way of a folder on its path"
                                                          : Reason(opened.code());
        return look;
    }
    if (GetFileStatus(parent, last, look.m_status)) {
        look.m_state = Look::State::Present;
        return look;
    }
    if (!IsAbsence(LastFailure())) {
        look.m_state = Look::State::Blocked;
        look.m_strWhy = Reason(LastSystemError());
    }
    return look;
}

bool Matches(const Look& look, const JournalStatus& status) {
    return look.m_state == Look::State::Present && JournalStatusOf(look.m_status) == status;
}

const char* KindWord(EntryKind kind) {
    switch (kind) {
        case EntryKind::File: return "a file";
        case EntryKind::Directory: return "a folder";
        case EntryKind::Link: return "a link";
        case EntryKind::Special: return "a special file";
    }
    return "an entry";
}

// How an entry differs from what the journal says of it.
std::string Difference(const Look& look, const JournalStatus& status) {
    if (look.m_state == Look::State::Absent) return "it is gone";
    if (look.m_state == Look::State::Blocked) return look.m_strWhy;
    const JournalStatus now = JournalStatusOf(look.m_status);
    if (now.m_kind != status.m_kind)
        return std::string("it is ") + KindWord(now.m_kind) + " now, not " + KindWord(status.m_kind);
    if (now.m_size != status.m_size)
        return "its size is " + std::to_string(now.m_size) + " bytes now, not " + std::to_string(status.m_size);
    return "its last-write time is not the one the run left";
}

// Deletes the entry `name` of `folder` with everything below it, through
// handles alone; what is gone already counts as deleted. The failure is that
// of the entry that would not go.
SysStatus DeleteTree(const CFolder& folder, const std::string& name) {
    FileStatus status;
    if (!GetFileStatus(folder, name, status)) {
        const int code = LastSystemError();
        if (IsAbsence(ClassifyError(code))) return {};
        return SysStatus::Failure(code, "status", folder.PathOf(name));
    }
    if (status.m_kind != EntryKind::Directory) {
        SysStatus deleted = DeleteFile(folder, name);
        return IsAbsence(deleted.kind()) ? SysStatus() : deleted;
    }
    CFolder child;
    if (SysStatus opened = child.OpenChild(folder, name); !opened.ok()) return opened;
    std::vector<std::string> names;
    CFileFind find;
    bool more = find.FindFile(child);
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) names.push_back(find.GetFileName());
    }
    if (!find.Status().ok()) return find.Status();
    for (const std::string& entry : names)
        if (SysStatus deleted = DeleteTree(child, entry); !deleted.ok()) return deleted;
    child.Close();
    SysStatus removed = RemoveDirectory(folder, name);
    return IsAbsence(removed.kind()) ? SysStatus() : removed;
}

// Copies the entry `fromName` of `from` to the new name `toName` of `to`
// with its times and permission bits, for a backup folder on another
// volume.
SysStatus CopyTree(const CFolder& from, const std::string& fromName, const CFolder& to, const std::string& toName) {
    // The failure of a call that leaves its reason in LastSystemError().
    auto failedAt = [](const CFolder& at, const std::string& name) {
        return SysStatus::Failure(LastSystemError(), "copy back", at.PathOf(name));
    };
    FileStatus status;
    if (!GetFileStatus(from, fromName, status)) return failedAt(from, fromName);
    switch (status.m_kind) {
        case EntryKind::Directory: {
            CFolder source;
            if (SysStatus opened = source.OpenChild(from, fromName); !opened.ok()) return opened;
            if (SysStatus made = CreateDirectory(to, toName); !made.ok()) return made;
            CFolder target;
            if (SysStatus opened = target.OpenChild(to, toName); !opened.ok()) return opened;
            CFileFind find;
            bool more = find.FindFile(source);
            while (more) {
                more = find.FindNextFile();
                if (find.IsDots()) continue;
                if (SysStatus copied = CopyTree(source, find.GetFileName(), target, find.GetFileName()); !copied.ok())
                    return copied;
            }
            if (!find.Status().ok()) return find.Status();
            break;
        }
        case EntryKind::Link: {
            const SysResult<std::string> target = ReadLink(from, fromName);
            if (!target.ok()) return target.status();
            if (SysStatus linked = CreateLink(*target, to, toName); !linked.ok()) return linked;
            break;
        }
        case EntryKind::File: {
            CFile in;
            CFile out;
            if (SysStatus opened = in.OpenRead(from, fromName); !opened.ok()) return opened;
            if (SysStatus created = out.CreateNew(to, toName); !created.ok()) return created;
            std::vector<char> buffer(1 << 20);
            std::uint64_t done = 0;
            for (;;) {
                const SysResult<std::size_t> count = in.CopyChunkTo(out, buffer.data(), buffer.size());
                if (!count.ok()) return count.status();
                if (*count == 0) break;
                done += *count;
            }
            // A file that changed length while it was copied is no copy of it.
            if (done != in.GetLength().value_or(done + 1))
                return SysStatus::OfKind(FailureKind::Other, "copy back", from.PathOf(fromName));
            if (SysStatus closed = in.Close(); !closed.ok()) return closed;
            if (SysStatus closed = out.Close(); !closed.ok()) return closed;
            break;
        }
        case EntryKind::Special: return SysStatus::OfKind(FailureKind::Unsupported, "copy back", from.PathOf(fromName));
    }
    return SetFileStatus(to, toName, status);
}

// The journals and progress files at the top of the backup folder.
struct BackupListing {
    std::vector<std::string> m_journals;  // newest first
    std::map<std::string, std::vector<std::string>> m_progress;  // by journal
};

BackupListing ListBackupFolder(const CFolder& root) {
    BackupListing listing;
    CFileFind find;
    bool more = find.FindFile(root);
    const std::string prefix = kJournalPrefix;
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots() || find.Kind() != EntryKind::File) continue;
        const std::string name = find.GetFileName();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::size_t mark = name.find(kProgressMark);
        if (mark == std::string::npos)
            listing.m_journals.push_back(name);
        else
            listing.m_progress[name.substr(0, mark)].push_back(name);
    }
    std::sort(listing.m_journals.rbegin(), listing.m_journals.rend());
    return listing;
}

// What the undos of a journal so far have done.
struct Progress {
    std::set<std::uint64_t> m_done;  // journal entries undone
    bool m_bFinished = false;
    int m_nLastNumber = 0;  // the highest progress file's number
};

Progress ReadProgress(const CFolder& root, const std::string& journal, const std::vector<std::string>& files) {
    Progress progress;
    for (const std::string& file : files) {
        const std::string number = file.substr(journal.size() + std::string(kProgressMark).size());
        progress.m_nLastNumber = std::max(progress.m_nLastNumber, std::atoi(number.c_str()));
        const SysResult<std::string> text = ReadJournalText(root, file);
        if (!text.ok()) continue;
        std::size_t start = 0;
        // A last line cut short is left out: its step is looked at again.
        for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
            const std::optional<std::vector<std::string>> fields = ParseJournalLine(text->substr(start, end - start));
            if (!fields || fields->empty()) continue;
            if ((*fields)[0] == "done" && fields->size() == 2)
                progress.m_done.insert(std::strtoull((*fields)[1].c_str(), nullptr, 10));
            if ((*fields)[0] == "finished") progress.m_bFinished = true;
        }
    }
    return progress;
}

// The journal of the last run into the destination `destIdentity` and what
// its undos have done.
struct Found {
    std::string m_strName;
    JournalContent m_content;
    Progress m_progress;
    std::string m_strProgressName;  // the next undo's progress file
};

std::optional<Found> FindJournal(const CFolder& backupRoot, const EntryIdentity& destIdentity) {
    BackupListing listing = ListBackupFolder(backupRoot);
    for (const std::string& name : listing.m_journals) {
        const SysResult<std::string> text = ReadJournalText(backupRoot, name);
        if (!text.ok()) continue;
        JournalContent content = ParseJournal(*text);
        // A journal whose head cannot be read is no one's: a damaged body
        // still names its destination.
        if (content.m_strDest.empty() || !(content.m_destIdentity == destIdentity)) continue;
        Found found;
        found.m_strName = name;
        found.m_content = std::move(content);
        found.m_progress = ReadProgress(backupRoot, name, listing.m_progress[name]);
        found.m_strProgressName = name + kProgressMark + std::to_string(found.m_progress.m_nLastNumber + 1);
        return found;
    }
    return std::nullopt;
}

// Appends the progress lines of one undo, each written to the system at once.
class CProgressFile {
public:
    SysStatus Open(const CFolder& root, const std::string& name) {
        if (SysStatus made = m_file.CreateNew(root, name); !made.ok()) return made;
        return Add({"tessik-undo", "1"});
    }
    SysStatus Add(const std::vector<std::string>& fields) {
        const std::string line = JournalLine(fields);
        return m_file.Write(line.data(), line.size());
    }

private:
    CFile m_file;
};

struct PlannedStep {
    UndoStep m_step;
    std::uint64_t m_nSeq = 0;
    JournalStatus m_status;  // what the entry to act on must be
};

// The checks: the steps in the order they are done, or the refusal.
struct Checked {
    std::vector<PlannedStep> m_steps;
    std::vector<std::string> m_notes;
    std::string m_strRefusal;
};

// Whether the folder at `path` below `root` holds an entry that is not in
// `freed` (one that no step before removes); true when it cannot be listed.
bool HoldsOthers(const CFolder& root, const std::string& path, const std::set<std::string>& freed) {
    CFolder folder;
    if (!OpenBelow(root, NamesBelow(path), folder).ok()) return true;
    CFileFind find;
    bool more = find.FindFile(folder);
    if (!more && !find.Status().ok()) return true;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots() && freed.count(JoinPath(path, find.GetFileName())) == 0) return true;
    }
    return !find.Status().ok();
}

// The check of the journal's steps, newest first, against what stands now.
// Each entry's check plans its step (Planned), finds nothing to do (Skipped)
// or finds the destination changed (Refused, the reason in m_checked).
class CStepCheck {
public:
    enum class Result { Planned, Skipped, Refused };

    CStepCheck(const CFolder& destRoot, const CFolder& backupRoot) : m_destRoot(destRoot), m_backupRoot(backupRoot) {}

    // A file or link the run made: removed where it is still the run's.
    Result Made(const JournalEntry& entry, PlannedStep& planned) {
        const Look look = LookAt(m_destRoot, entry.m_strPath);
        if (look.m_state == Look::State::Absent) {
            m_freed.insert(entry.m_strPath);
            return Result::Skipped;  // gone already: nothing to remove
        }
        if (!Matches(look, entry.m_status)) return Refuse(entry.m_strPath, Difference(look, entry.m_status));
        planned.m_step.m_kind = UndoStep::Kind::Remove;
        m_freed.insert(entry.m_strPath);
        return Result::Planned;
    }

    // A folder the run made: removed unless it holds what the undo leaves.
    Result MadeFolder(const JournalEntry& entry, PlannedStep& planned) {
        const Look look = LookAt(m_destRoot, entry.m_strPath);
        if (look.m_state == Look::State::Absent) {
            m_freed.insert(entry.m_strPath);
            return Result::Skipped;
        }
        if (look.m_state != Look::State::Present || !look.m_status.IsDirectory() ||
            look.m_status.m_kind != EntryKind::Directory)
            return Refuse(entry.m_strPath, look.m_state == Look::State::Blocked
                                               ? look.m_strWhy
                                               : std::string("it is ") + KindWord(look.m_status.m_kind) +
                                                     " now, not the folder the run made");
        // A folder that will still hold entries the steps before do not
        // remove stays, and is not free for what goes back there.
        if (HoldsOthers(m_destRoot, entry.m_strPath, m_freed)) {
            m_checked.m_notes.push_back(entry.m_strPath + "/ stays: it holds entries the run did not make.");
            return Result::Skipped;
        }
        planned.m_step.m_kind = UndoStep::Kind::RemoveFolder;
        planned.m_step.m_bFolder = true;
        m_freed.insert(entry.m_strPath);
        return Result::Planned;
    }

    // An entry the run put aside into the backup folder or moved within the
    // destination: it goes back home. `inFlight`: the step a killed undo
    // may have been in.
    Result Returned(const JournalEntry& entry, PlannedStep& planned, bool inFlight) {
        const bool aside = entry.m_kind == JournalEntry::Kind::Aside;
        const Look there = LookAt(aside ? m_backupRoot : m_destRoot, entry.m_strOther);
        const Look home = m_freed.count(entry.m_strPath) != 0 ? Look{} : LookAt(m_destRoot, entry.m_strPath);
        if (home.m_state == Look::State::Blocked) return Refuse(entry.m_strPath, home.m_strWhy);
        if (Matches(there, entry.m_status)) {
            if (home.m_state == Look::State::Present) {
                // Brought back across volumes by a killed undo, whose copy
                // in the backup folder had yet to go.
                if (aside && inFlight && Matches(home, entry.m_status)) {
                    planned.m_step.m_kind = UndoStep::Kind::DropBackup;
                    return Result::Planned;
                }
                return Refuse(entry.m_strPath, "something was made there after the run");
            }
            // The folder that is to hold it must stand.
            std::vector<std::string> names = NamesBelow(entry.m_strPath);
            names.pop_back();
            CFolder parent;
            if (!OpenBelow(m_destRoot, names, parent).ok())
                return Refuse(entry.m_strPath, "the folder that held it is gone");
            planned.m_step.m_kind = aside ? UndoStep::Kind::PutBack : UndoStep::Kind::MoveBack;
            m_freed.erase(entry.m_strPath);
            if (!aside) m_freed.insert(entry.m_strOther);  // the place it leaves
            return Result::Planned;
        }
        // Put back already by an undo that was killed before it noted it.
        if (Matches(home, entry.m_status) && there.m_state == Look::State::Absent) return Result::Skipped;
        return Refuse(aside ? entry.m_strOther : entry.m_strPath,
                      (aside ? std::string("in the backup folder: ") : std::string()) +
                          Difference(there, entry.m_status));
    }

    Result Refuse(const std::string& path, const std::string& why) {
        m_checked.m_strRefusal = "The destination has changed since the run: " + path + " (" + why + ")";
        return Result::Refused;
    }

    // Paths the steps before have emptied; a put back may go there.
    bool IsFreed(const std::string& path) const { return m_freed.count(path) != 0; }
    Checked& Outcome() { return m_checked; }

private:
    const CFolder& m_destRoot;
    const CFolder& m_backupRoot;
    Checked m_checked;
    std::set<std::string> m_freed;
};

Checked CheckSteps(const CFolder& destRoot, const CFolder& backupRoot, const JournalContent& journal,
                   const Progress& progress) {
    CStepCheck check(destRoot, backupRoot);
    Checked& checked = check.Outcome();
    bool firstPending = true;  // the step a killed undo may have been in
    std::vector<std::string> attributes;  // entries whose attributes the run wrote
    for (auto it = journal.m_entries.rbegin(); it != journal.m_entries.rend(); ++it) {
        const JournalEntry& entry = *it;
        if (progress.m_done.count(entry.m_nSeq) != 0) continue;
        PlannedStep planned;
        planned.m_nSeq = entry.m_nSeq;
        planned.m_status = entry.m_status;
        planned.m_step.m_strPath = entry.m_strPath;
        planned.m_step.m_strOther = entry.m_strOther;
        planned.m_step.m_bFolder = entry.m_status.m_kind == EntryKind::Directory;
        CStepCheck::Result result = CStepCheck::Result::Skipped;
        switch (entry.m_kind) {
            case JournalEntry::Kind::Made: result = check.Made(entry, planned); break;
            case JournalEntry::Kind::MakeFolder: result = check.MadeFolder(entry, planned); break;
            case JournalEntry::Kind::Aside:
            case JournalEntry::Kind::Move: result = check.Returned(entry, planned, firstPending); break;
            case JournalEntry::Kind::Attributes: attributes.push_back(entry.m_strPath); break;
            case JournalEntry::Kind::Gone:
                checked.m_notes.push_back(entry.m_strPath +
                                          " was deleted by the run, not moved into the backup folder: it cannot be "
                                          "brought back.");
                break;
            case JournalEntry::Kind::End: break;
        }
        if (result == CStepCheck::Result::Refused) return checked;
        if (result == CStepCheck::Result::Skipped) continue;
        firstPending = false;
        checked.m_steps.push_back(std::move(planned));
    }
    // An entry the undo removes (a folder a move made, whose attributes the
    // scan then wrote) keeps nothing of the run.
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
        if (!check.IsFreed(*it)) checked.m_notes.push_back(*it + " keeps the attributes the run gave it.");
    return checked;
}

// Removes the folders of `path` below the backup folder that the put back
// left empty, deepest first; the backup folder itself stays.
void RemoveEmptyBackupFolders(const CFolder& backupRoot, const std::string& path) {
    std::vector<std::string> names = NamesBelow(path);
    names.pop_back();
    while (!names.empty()) {
        const std::string last = names.back();
        names.pop_back();
        CFolder parent;
        if (!OpenBelow(backupRoot, names, parent).ok() || !RemoveDirectory(parent, last).ok()) return;
    }
}

// Carries out one step; an empty text when done, else why not.
std::string DoStep(const CFolder& destRoot, const CFolder& backupRoot, const PlannedStep& planned,
                   std::vector<std::string>& notes) {
    const UndoStep& step = planned.m_step;
    std::vector<std::string> names = NamesBelow(step.m_strPath);
    const std::string name = names.back();
    names.pop_back();
    CFolder parent;
    if (step.m_kind != UndoStep::Kind::DropBackup) {
        if (const SysStatus opened = OpenBelow(destRoot, names, parent); !opened.ok())
            return step.m_strPath + ": its folder cannot be opened: " + Reason(opened.code());
    }
    switch (step.m_kind) {
        case UndoStep::Kind::Remove: {
            // Looked at once more right before: a change since the check stays.
            FileStatus status;
            if (!GetFileStatus(parent, name, status)) {
                if (IsAbsence(LastFailure())) return {};
                return step.m_strPath + ": " + Reason(LastSystemError());
            }
            if (!(JournalStatusOf(status) == planned.m_status)) return step.m_strPath + " changed during the undo";
            if (const SysStatus deleted = DeleteFile(parent, name); !deleted.ok() && !IsAbsence(deleted.kind()))
                return step.m_strPath + " could not be removed: " + Reason(deleted.code());
            return {};
        }
        case UndoStep::Kind::RemoveFolder: {
            const SysStatus removed = RemoveDirectory(parent, name);
            if (removed.ok() || IsAbsence(removed.kind())) return {};
            if (removed.kind() == FailureKind::NotEmpty) {
                notes.push_back(step.m_strPath + "/ stays: it holds entries the run did not make.");
                return {};
            }
            return step.m_strPath + "/ could not be removed: " + Reason(removed.code());
        }
        case UndoStep::Kind::MoveBack: {
            std::vector<std::string> nowNames = NamesBelow(step.m_strOther);
            const std::string nowName = nowNames.back();
            nowNames.pop_back();
            CFolder nowParent;
            if (const SysStatus opened = OpenBelow(destRoot, nowNames, nowParent); !opened.ok())
                return step.m_strOther + ": its folder cannot be opened: " + Reason(opened.code());
            if (const SysStatus moved = MoveEntry(nowParent, nowName, parent, name); !moved.ok())
                return step.m_strOther + " could not be moved back to " + step.m_strPath + ": " +
                       Reason(moved.code());
            return {};
        }
        case UndoStep::Kind::PutBack:
        case UndoStep::Kind::DropBackup: {
            std::vector<std::string> backupNames = NamesBelow(step.m_strOther);
            const std::string backupName = backupNames.back();
            backupNames.pop_back();
            CFolder holder;
            if (const SysStatus opened = OpenBelow(backupRoot, backupNames, holder); !opened.ok())
                return "the backup folder's " + step.m_strOther + ": its folder cannot be opened: " +
                       Reason(opened.code());
            if (step.m_kind == UndoStep::Kind::PutBack) {
                const SysStatus moved = MoveEntry(holder, backupName, parent, name);
                if (!moved.ok() && !IsOtherVolume(moved))
                    return step.m_strPath + " could not be put back: " + Reason(moved.code());
                if (!moved.ok()) {
                    // A copy beside its place first, under a name of the
                    // undo's own, renamed once complete; a killed undo's
                    // part copy goes before.
                    const std::string temporary = kCopyBackPrefix + std::to_string(planned.m_nSeq);
                    if (const SysStatus cleared = DeleteTree(parent, temporary); !cleared.ok())
                        return step.m_strPath + " could not be put back: " + Reason(cleared.code());
                    if (const SysStatus copied = CopyTree(holder, backupName, parent, temporary); !copied.ok()) {
                        (void)DeleteTree(parent, temporary);
                        return step.m_strPath + " could not be copied back: " + Reason(copied.code());
                    }
                    if (const SysStatus placed = MoveEntry(parent, temporary, parent, name); !placed.ok()) {
                        (void)DeleteTree(parent, temporary);
                        return step.m_strPath + " could not be put back: " + Reason(placed.code());
                    }
                }
                if (moved.ok()) {
                    RemoveEmptyBackupFolders(backupRoot, step.m_strOther);
                    return {};
                }
            }
            // The entry stands at home again, whole: its copy in the backup
            // folder goes.
            if (const SysStatus dropped = DeleteTree(holder, backupName); !dropped.ok())
                notes.push_back("The backup folder's " + step.m_strOther +
                                " could not be removed after it was copied back: " + Reason(dropped.code()));
            else
                RemoveEmptyBackupFolders(backupRoot, step.m_strOther);
            return {};
        }
    }
    return {};
}

struct Opened {
    CFolder m_dest;
    CFolder m_backup;
    EntryIdentity m_destIdentity;
    std::string m_strProblem;
    bool m_bNoBackup = false;
};

Opened OpenBoth(const std::string& dest, const std::string& backupDir) {
    Opened opened;
    if (const SysStatus open = opened.m_dest.OpenRoot(dest); !open.ok()) {
        opened.m_strProblem = "The destination folder " + dest + " cannot be opened: " + Reason(open.code());
        return opened;
    }
    if (const SysStatus identified = GetEntryIdentity(opened.m_dest, "", opened.m_destIdentity); !identified.ok()) {
        opened.m_strProblem = "The destination folder " + dest + " cannot be opened: " + Reason(identified.code());
        return opened;
    }
    if (backupDir.empty()) {
        opened.m_bNoBackup = true;
        opened.m_strProblem = "No backup folder was named.";
    } else if (const SysStatus open = opened.m_backup.OpenRoot(backupDir); !open.ok()) {
        opened.m_bNoBackup = true;
        opened.m_strProblem = "The backup folder " + backupDir + " cannot be opened (" + Reason(open.code()) +
                              "): there is nothing to undo.";
    }
    return opened;
}

}  // namespace

std::string UndoStepLine(const UndoStep& step) {
    switch (step.m_kind) {
        case UndoStep::Kind::Remove: return "remove " + step.m_strPath;
        case UndoStep::Kind::RemoveFolder: return "rmdir " + step.m_strPath + "/";
        case UndoStep::Kind::PutBack:
            return "restore " + step.m_strPath + (step.m_bFolder ? "/" : "") + " <- " + step.m_strOther;
        case UndoStep::Kind::MoveBack:
            return "move back " + step.m_strPath + (step.m_bFolder ? "/" : "") + " <- " + step.m_strOther;
        case UndoStep::Kind::DropBackup: return "drop " + step.m_strOther;
    }
    return {};
}

std::optional<std::string> UndoableJournal(const std::string& dest, const std::string& backupDir) {
    Opened opened = OpenBoth(dest, backupDir);
    if (!opened.m_strProblem.empty()) return std::nullopt;
    const std::optional<Found> found = FindJournal(opened.m_backup, opened.m_destIdentity);
    if (!found || found->m_progress.m_bFinished) return std::nullopt;
    return found->m_strName;
}

UndoReport UndoLastRun(const UndoOptions& options) {
    UndoReport report;
    Opened opened = OpenBoth(options.m_strDest, options.m_strBackupDir);
    if (!opened.m_strProblem.empty()) {
        report.m_end = opened.m_bNoBackup ? UndoEnd::NothingToUndo : UndoEnd::Refused;
        report.m_strMessage = opened.m_strProblem;
        return report;
    }
    const std::optional<Found> found = FindJournal(opened.m_backup, opened.m_destIdentity);
    if (!found) {
        report.m_end = UndoEnd::NothingToUndo;
        report.m_strMessage = "The backup folder " + options.m_strBackupDir + " holds no journal of a run into " +
                              options.m_strDest + ": there is nothing to undo.";
        return report;
    }
    report.m_strJournal = found->m_strName;
    report.m_tRunStart = found->m_content.m_tStart;
    report.m_bRunEnded = found->m_content.m_bEnded;
    if (found->m_progress.m_bFinished) {
        report.m_end = UndoEnd::NothingToUndo;
        report.m_strMessage = "The last run into " + options.m_strDest + " has been undone already: there is nothing to undo.";
        return report;
    }
    if (!found->m_content.m_strDamage.empty()) {
        report.m_end = UndoEnd::Refused;
        report.m_strMessage = "The journal " + found->m_strName + " cannot serve: " + found->m_content.m_strDamage + ".";
        return report;
    }
    Checked checked = CheckSteps(opened.m_dest, opened.m_backup, found->m_content, found->m_progress);
    report.m_notes = std::move(checked.m_notes);
    if (!found->m_content.m_bEnded)
        report.m_notes.push_back("The run was killed before its end: what it did after its journal's last entry "
                                 "stays as it left it.");
    if (!checked.m_strRefusal.empty()) {
        report.m_end = UndoEnd::Refused;
        report.m_strMessage = checked.m_strRefusal + "; nothing was changed.";
        return report;
    }
    for (const PlannedStep& planned : checked.m_steps) report.m_steps.push_back(planned.m_step);
    report.m_end = UndoEnd::Undone;
    if (options.m_bDryRun) return report;

    CProgressFile progress;
    if (const SysStatus started = progress.Open(opened.m_backup, found->m_strProgressName); !started.ok()) {
        report.m_end = UndoEnd::Refused;
        report.m_strMessage = "The undo cannot note its steps in the backup folder: " + Reason(started.code()) +
                              "; nothing was changed.";
        return report;
    }
    for (const PlannedStep& planned : checked.m_steps) {
        if (options.m_fnStop && options.m_fnStop()) {
            report.m_end = UndoEnd::Stopped;
            report.m_strMessage = "The undo was stopped part way; the next one goes on from there.";
            return report;
        }
        if (std::string failure = DoStep(opened.m_dest, opened.m_backup, planned, report.m_notes); !failure.empty()) {
            report.m_end = UndoEnd::Failed;
            report.m_strMessage = failure + "; the undo stopped there, and the next one goes on from there.";
            return report;
        }
        if (options.m_fnStepDone) options.m_fnStepDone(planned.m_step);
        if (const SysStatus noted = progress.Add({"done", std::to_string(planned.m_nSeq)}); !noted.ok()) {
            report.m_end = UndoEnd::Failed;
            report.m_strMessage = "The undo cannot note its steps in the backup folder: " + Reason(noted.code()) +
                                  "; the next undo goes on from there.";
            return report;
        }
    }
    // What is done is marked, so the run cannot be undone twice.
    if (const SysStatus noted = progress.Add({"finished"}); !noted.ok()) {
        report.m_end = UndoEnd::Failed;
        report.m_strMessage = "The undo's end cannot be noted in the backup folder: " + Reason(noted.code());
    }
    return report;
}

}  // namespace tessik
