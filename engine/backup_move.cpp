// Moving what a run deletes or replaces into the backup folder: a rename on
// the same volume; across volumes a copy of the whole entry first and the
// deletion only once the copy is complete, so nothing is ever lost between
// the two. Both sides are reached through folder handles, the entry through
// the handle of its destination folder and its place through the backup
// folder's, opened one component at a time, so a folder swapped for a link
// on either side never redirects the move.
#include <optional>
#include <vector>

#include "backup_folder.h"
#include "run.h"
#include "worker_tally.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_move.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// The free place in the backup folder, open in `folder`, for an entry at
// `parts` below the destination; returns its path below the backup folder.
// Each folder on the way is the backup folder's own where it has one; a name
// that anything else holds (a file, a link) takes the first free number, and
// so does a last name that anything holds. With `make` the folders on the
// way are made as they are needed, private to their owner, `folder` is left
// on the one that is to hold the entry, and a failure is returned. Without,
// nothing is written, and a folder that is not there (or cannot be read)
// leaves every name below it free; only a name whose free numbers have all
// been taken fails.
SysResult<std::string> FindBackupPlace(CFolder& folder, const std::vector<std::string>& parts, bool make) {
    // The failure of a call that leaves its reason in LastSystemError().
    auto failedAt = [&](const std::string& name) {
        return SysStatus::Failure(LastSystemError(), "find a place in the backup folder for", folder.PathOf(name));
    };
    bool open = folder.IsOpen();
    std::string built;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string name = parts[i];
        int number = 0;
        // Bounded, as another worker may take and free names meanwhile.
        for (int attempt = 0; open; ++attempt) {
            if (attempt == 1000) return SysStatus::OfKind(FailureKind::Other, "find a free name for", folder.PathOf(name));
            if (last) {
                FileStatus status;
                if (GetFileStatus(folder, name, status)) {
                    name = NumberedName(parts[i], ++number);
                    continue;
                }
                if (!IsAbsence(LastFailure()) && make) return failedAt(name);
                break;
            }
            const SysStatus opened = folder.OpenChild(folder, name);
            if (opened.ok()) break;
            const FailureKind failure = opened.kind();
            if (failure == FailureKind::FoundLink || failure == FailureKind::NotFolder) {
                name = NumberedName(parts[i], ++number);
                continue;
            }
            if (!make) {
                open = false;
                break;
            }
            if (failure != FailureKind::NotFound) return opened;
            // Made, then opened on the next round; a name someone took
            // meanwhile is looked at again.
            if (const SysStatus made = CreateDirectory(folder, name); !made.ok() && made.kind() != FailureKind::Exists)
                return made;
        }
        built = built.empty() ? name : JoinPath(built, name);
    }
    return built;
}

// The entries that moving the entry `name` of `folder` takes away: itself
// and, for a folder, everything below it.
std::int64_t EntriesOf(const CFolder& folder, const std::string& name) {
    CFolder child;
    if (!child.OpenChild(folder, name).ok()) return 1;
    std::int64_t entries = 1;
    CFileFind find;
    bool more = find.FindFile(child);
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) entries += EntriesOf(child, find.GetFileName());
    }
    return entries;
}

// Moves the complete copy `temporary` of `from` to `wanted` in `to` (on the
// same volume), or, should another worker have taken that name meanwhile, to
// the next free numbered form of `base`; never over anything. The name it
// got, or the failure.
SysResult<std::string> PlaceCopy(const CFolder& from, const std::string& temporary, const CFolder& to,
                                 const std::string& base, const std::string& wanted) {
    std::string name = wanted;
    SysStatus last = SysStatus::OfKind(FailureKind::Exists, "move", from.PathOf(temporary));
    for (int number = 0; number < 1000; ++number) {
        if (number > 0) name = NumberedName(base, number);
        if (number > 0 && name == wanted) continue;
        SysStatus moved = MoveEntry(from, temporary, to, name);
        if (moved.ok()) return name;
        if (moved.kind() != FailureKind::Exists) return moved;
        last = std::move(moved);
    }
    return last;
}

}  // namespace

bool Run::HoldsBackupFolder(const CFolder& folder, const std::string& name) {
    return m_backup.Holds(folder, name);
}

std::string Run::BackupNameFor(const std::string& relative) {
    CFolder folder;
    if (const auto root = m_backup.Root(false); root.ok()) (void)folder.OpenSame(**root);
    // A plan whose entry finds no free name names the entry as it is; the
    // run then says why it cannot be moved.
    return FindBackupPlace(folder, NamesBelow(relative), false).value_or(relative);
}

Run::Deletion Run::DiscardEntryAt(Worker& worker, const CFolder& folder, const std::string& name) {
    if (HoldsBackupFolder(folder, name)) {
        Ask(worker, {QuestionKind::CantDeleteFile, folder.PathOf(name), "It holds the backup folder.", PromptButtons::Ok,
                     "Can't Delete File " + folder.PathOf(name) + " It holds the backup folder."});
        return Deletion::Stop;
    }
    if (m_strBackupDir.empty()) return DeleteTreeAt(worker, folder, name, Recording::On);
    // What goes into the backup folder leaves the mirror as a deletion does,
    // and counts against the run's limit as one.
    if (m_nMaxDelete >= 0 && !TakeDeletion(EntriesOf(folder, name))) return RefuseOverLimit(worker, folder.PathOf(name));
    return MoveToBackup(worker, folder, name);
}

Run::Deletion Run::DiscardOldCopy(Worker& worker, const CFolder& folder, const std::string& name) {
    if (m_strBackupDir.empty()) return DeleteTreeAt(worker, folder, name, Recording::Off);
    return MoveToBackup(worker, folder, name);
}

Run::Deletion Run::MoveToBackup(Worker& worker, const CFolder& folder, const std::string& entry) {
    const std::string dest = folder.PathOf(entry);
    auto unmoved = [&](int code) { return PassOverUnmoved(worker, dest, SystemErrorText(code)); };
    try {
        FileStatus status;
        if (!GetFileStatus(folder, entry, status)) {
            if (IsAbsence(LastFailure())) return Deletion::Deleted;
            return unmoved(LastSystemError());
        }
        const std::vector<std::string> parts = NamesBelow(RelativeToDest(dest));
        if (parts.empty()) return unmoved(SystemCodeFor(FailureKind::Other));
        std::string name;
        // The entry as it lies in the backup folder, for the journal: a
        // folder moved to another parent may have a time of its own there.
        FileStatus moved = status;
        // Another worker may take the free name first: the move never
        // replaces, so it fails, and the next free name is tried.
        for (int attempt = 0;; ++attempt) {
            // From the folder the run holds, never by its path again.
            const SysResult<std::shared_ptr<const CFolder>> opened = m_backup.Root(true);
            if (!opened.ok()) return unmoved(opened.code());
            const std::shared_ptr<const CFolder>& root = *opened;
            CFolder holder;
            if (const SysStatus held = holder.OpenSame(*root); !held.ok()) return unmoved(held.code());
            const SysResult<std::string> place = FindBackupPlace(holder, parts, true);
            if (!place.ok()) return unmoved(place.code());
            name = *place;
            const std::string last(BaseName(name));
            const SysStatus result = MoveEntry(folder, entry, holder, last);
            if (result.ok()) {
                (void)GetFileStatus(holder, last, moved);
                break;
            }
            if (!IsOtherVolume(result)) {
                if (result.kind() == FailureKind::Exists && attempt < 100) continue;
                return unmoved(result.code());
            }
            // Copied under a temporary name at the top of the backup folder
            // and put under its own name only once complete, so that a run
            // killed meanwhile never leaves a part of the entry under its
            // real name there, and the next run finds what it left in one
            // place (TidyBackupFolder).
            CFolder top;
            if (const SysStatus held = top.OpenSame(*root); !held.ok()) return unmoved(held.code());
            const std::string temporary = NextTemporaryName();
            bool made = false;
            SysStatus copied;
            try {
                copied = CopyTreeTo(worker, folder, entry, top, temporary, made);
            } catch (const ChangedWhileCopied&) {
                if (made) DeleteTreeAt(worker, top, temporary, Recording::Off);
                throw;
            }
            if (!copied.ok()) {
                // The part copied goes, never anything that stood there before.
                if (made) DeleteTreeAt(worker, top, temporary, Recording::Off);
                if (!made && copied.kind() == FailureKind::Exists && attempt < 100) continue;
                return unmoved(copied.code());
            }
            const SysResult<std::string> placed = PlaceCopy(top, temporary, holder, parts.back(), last);
            if (!placed.ok()) {
                DeleteTreeAt(worker, top, temporary, Recording::Off);
                return unmoved(placed.code());
            }
            const std::string parent(ParentFolder(name));
            name = parent == "." ? *placed : JoinPath(parent, *placed);
            (void)GetFileStatus(holder, *placed, moved);
            // The copy is complete in the backup folder: what of the
            // original will not go is the user's to judge, as any deletion.
            const Deletion deleted = DeleteTreeAt(worker, folder, entry, Recording::Off);
            if (deleted != Deletion::Deleted) return deleted;
            break;
        }
        m_journal.NoteAside(RelativeToDest(dest), name, moved);
        RecordAction(ActionKind::Backup, dest, status.IsDirectory(), status.m_size, name);
        return Deletion::Deleted;
    } catch (const ChangedWhileCopied& changed) {
        // The original stays where it was: the copy did not hold all of it.
        const std::string what = changed.m_strPath == dest ? std::string("It") : changed.m_strPath;
        return PassOverUnmoved(worker, dest, what + " changed size while it was copied.");
    }
}

Run::Deletion Run::PassOverUnmoved(Worker& worker, const std::string& dest, const std::string& reason) {
    // An entry that cannot be moved (immutable, not ours, changing) stays
    // where it is, as one that cannot be deleted does without a backup
    // folder; the rest of the run goes on at the user's word.
    if (Ask(worker, {QuestionKind::CantMoveToBackup, dest, reason, PromptButtons::OkCancel,
                     "Can't Move " + dest + " To The Backup Folder " + reason}) != PromptAnswer::Ok)
        return Deletion::Stop;
    RecordPassedOver(dest);
    return Deletion::PassedOver;
}

void Run::TidyBackupFolder(Worker& worker) {
    const SysResult<std::shared_ptr<const CFolder>> root = m_backup.Root(false);
    CFolder top;
    if (!root.ok() || !top.OpenSame(**root).ok()) return;
    CFileFind find;
    bool more = find.FindFile(top);
    while (more && m_bStopped == 0) {
        more = find.FindNextFile();
        if (!find.IsDots() && IsOwnTemporary(find.GetFileName()))
            (void)DeleteTreeAt(worker, top, find.GetFileName(), Recording::Off);
    }
}

SysStatus Run::CopyTreeTo(Worker& worker, const CFolder& fromFolder, const std::string& fromName,
                          const CFolder& toFolder, const std::string& toName, bool& made) {
    // The failure of a call that leaves its reason in LastSystemError().
    auto failedAt = [](const CFolder& at, const std::string& name) {
        return SysStatus::Failure(LastSystemError(), "copy to the backup folder", at.PathOf(name));
    };
    FileStatus status;
    if (!GetFileStatus(fromFolder, fromName, status)) return failedAt(fromFolder, fromName);
    switch (status.m_kind) {
        case EntryKind::Directory: {
            CFolder from;
            if (SysStatus opened = from.OpenChild(fromFolder, fromName); !opened.ok()) return opened;
            if (SysStatus folderMade = CreateDirectory(toFolder, toName); !folderMade.ok()) return folderMade;
            made = true;
            CFolder to;
            if (SysStatus opened = to.OpenChild(toFolder, toName); !opened.ok()) return opened;
            CFileFind find;
            bool more = find.FindFile(from);
            if (!more && !find.Status().ok()) return find.Status();
            while (more) {
                more = find.FindNextFile();
                if (find.IsDots()) continue;
                bool inner = false;
                if (SysStatus copied = CopyTreeTo(worker, from, find.GetFileName(), to, find.GetFileName(), inner);
                    !copied.ok())
                    return copied;
            }
            if (!find.Status().ok()) return find.Status();
            break;
        }
        case EntryKind::Link: {
            const SysResult<std::string> target = ReadLink(fromFolder, fromName);
            if (!target.ok()) return target.status();
            if (SysStatus linked = CreateLink(*target, toFolder, toName); !linked.ok()) return linked;
            made = true;
            break;
        }
        case EntryKind::File: {
            CFile in;
            CFile out;
            // Made new, so a name someone took meanwhile is never emptied.
            if (SysStatus opened = in.OpenRead(fromFolder, fromName); !opened.ok()) return opened;
            if (SysStatus created = out.CreateNew(toFolder, toName); !created.ok()) return created;
            made = true;
            // Through this worker's own buffer where the kernel cannot copy
            // between the two volumes; the whole length read at open must
            // arrive before the original may go.
            unsigned char* const buffer = worker.Buffer(kBufferSize);
            std::uint64_t done = 0;
            for (;;) {
                const SysResult<std::size_t> count = in.CopyChunkTo(out, buffer, kBufferSize);
                if (!count.ok()) return count.status();
                if (*count == 0) break;
                done += *count;
            }
            if (!in.GetLength() || done != *in.GetLength()) throw ChangedWhileCopied{fromFolder.PathOf(fromName)};
            if (SysStatus closed = in.Close(); !closed.ok()) return closed;
            if (SysStatus closed = out.Close(); !closed.ok()) return closed;
            break;
        }
        case EntryKind::Special:
            return SysStatus::OfKind(FailureKind::Unsupported, "copy to the backup folder", fromFolder.PathOf(fromName));
    }
    // Times and permission bits last, a folder's after everything in it.
    return SetFileStatus(toFolder, toName, status);
}

}  // namespace tessik
