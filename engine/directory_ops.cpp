// The directory jobs: deleting what a destination directory holds beyond
// its source, and deleting a whole tree (folder_sync.cpp makes one match its
// source). Everything is reached through folder handles, so a link is never
// followed: a link in the way is deleted as the link itself, and a link
// found where a folder was is never entered.
#include <cstdint>
#include <optional>
#include <vector>

#include "failure_text.h"
#include "folder_chain.h"
#include "run.h"
#include "up_to_date.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/volume_caps.h"

namespace tessik {

int Run::DeleteTree(Worker& worker, const std::string& path, Recording recording) {
    CFolderCursor& destCursor = worker.Dest();
    std::string name;
    const SysResult<const CFolder*> opened = destCursor.OpenParent(path, name);
    if (!opened.ok()) {
        const int code = opened.code();
        if (IsAbsence(ClassifyError(code))) return 1;  // nothing there to delete
        if (DestinationGone(code)) return 0;
        if (Ask(worker, {QuestionKind::CantDeleteFile, path, SystemErrorText(code), PromptButtons::OkCancel,
                         WithReason("Can't Delete File " + path, code)}) != PromptAnswer::Ok)
            return 0;
        RecordPassedOver(path);
        return 1;
    }
    const CFolder* parent = *opened;
    const Deletion deletion = DeleteTreeAt(worker, *parent, name, recording);
    destCursor.CloseBelow(parent->Path());
    return deletion == Deletion::Stop ? 0 : 1;
}

Run::Deletion Run::DeleteTreeAt(Worker& worker, const CFolder& folder, const std::string& name,
                                                    Recording recording) {
    // However deep the tree, only a bounded number of its folders are open
    // at a time (folder_chain.h): a folder's names are read whole before its
    // subfolders are entered, and a folder let go on the way down is opened
    // again, by its name in its parent, on the way back up.
    CFolderChain chain;
    chain.Borrow(folder);
    // The path of `entry` in the folder at the chain's level `depth`, for
    // messages and the action log.
    auto pathOf = [&](std::size_t depth, const std::string& entry) {
        std::string path = folder.Path();
        for (std::size_t level = 1; level <= depth; ++level) path = JoinPath(path, chain.NameAt(level));
        return JoinPath(path, entry);
    };
    auto deleteEntry = [&](auto& self, const std::string& entry) -> Deletion {
        const std::size_t depth = chain.Depth();  // the level of the folder that holds `entry`
        // An entry that will not go (immutable, not ours) is passed over and
        // named at the end, unless the user ends the run here.
        auto failed = [&](int code) {
            chain.Truncate(depth);
            const std::string path = pathOf(depth, entry);
            if (DestinationGone(code) ||
                Ask(worker, {QuestionKind::CantDeleteFile, path, SystemErrorText(code), PromptButtons::OkCancel,
                             WithReason("Can't Delete File " + path, code)}) != PromptAnswer::Ok)
                return Deletion::Stop;
            RecordPassedOver(path);
            return Deletion::PassedOver;
        };
        const SysResult<const CFolder*> deepest = chain.Deepest();
        if (!deepest.ok()) return failed(deepest.code());
        const CFolder* holder = *deepest;
        const SysResult<FileAttributes> attributes = GetFileAttributes(*holder, entry);
        if (!attributes.ok()) {
            if (IsAbsence(attributes.kind())) return Deletion::Deleted;
            return failed(attributes.code());
        }
        // A read-only directory must become writable before its entries
        // can go; a read-only file loses the state just before it is
        // deleted.
        if ((attributes->word & kAttrReadOnly) != 0) {
            if (const SysStatus set = SetFileAttributes(*holder, entry, ClearReadOnly(*attributes)); !set.ok())
                return failed(set.code());
        }

        const CFolder* inside = nullptr;
        if ((attributes->word & kAttrDirectory) != 0) {
            const SysResult<const CFolder*> descended = chain.Descend(entry);
            // A link swapped in since the look above goes as the link itself.
            if (!descended.ok() && descended.kind() != FailureKind::FoundLink) return failed(descended.code());
            inside = descended.value_or(nullptr);
        }
        if (inside == nullptr) {
            if (recording == Recording::On && !TakeDeletion()) return RefuseOverLimit(worker, holder->PathOf(entry));
            if (const SysStatus deleted = DeleteFile(*holder, entry); !deleted.ok()) return failed(deleted.code());
            if (recording == Recording::On) RecordAction(ActionKind::Delete, holder->PathOf(entry), false, 0);
            return Deletion::Deleted;
        }
        std::vector<std::string> names;
        {
            // A listing that cannot be started counts as empty: the
            // removal below then fails if anything is left.
            CFileFind find;
            bool more = find.FindFile(*inside);
            while (more) {
                more = find.FindNextFile();
                if (!find.IsDots()) names.push_back(find.GetFileName());
            }
        }
        bool leftSomething = false;
        for (const std::string& inner : names) {
            chain.Truncate(depth + 1);
            const Deletion result = self(self, inner);
            if (result == Deletion::Stop) return Deletion::Stop;  // that call asked the user
            // What the user passed over stays, and so does the folder
            // that holds it; the other entries still go.
            if (result == Deletion::PassedOver) leftSomething = true;
        }
        chain.Truncate(depth);  // its handle closed before it is removed
        if (leftSomething) return Deletion::PassedOver;
        const SysResult<const CFolder*> again = chain.Deepest();
        if (!again.ok()) return failed(again.code());
        holder = *again;
        if (recording == Recording::On && !TakeDeletion()) return RefuseOverLimit(worker, holder->PathOf(entry));
        if (const SysStatus removed = RemoveDirectory(*holder, entry); !removed.ok()) return failed(removed.code());
        if (recording == Recording::On) RecordAction(ActionKind::Delete, holder->PathOf(entry), true, 0);
        return Deletion::Deleted;
    };
    return deleteEntry(deleteEntry, name);
}

int Run::PurgeExtraneous(Worker& worker, const std::string& source, const std::string& dest) {
    if (InPassedOverFolder(source, dest)) return 1;
    const SysResult<const CFolder*> opened = worker.Dest().Open(dest);
    if (!opened.ok()) {
        const int code = opened.code();
        const std::string& failedFolder = opened.status().path();
        if (opened.kind() != FailureKind::FoundLink) return 1;  // nothing there to purge
        if (Ask(worker, {QuestionKind::CantCopyDirectory, failedFolder, SystemErrorText(code), PromptButtons::OkCancel,
                         WithReason("Can't Copy Directory " + failedFolder, code)}) !=
            PromptAnswer::Ok)
            return 0;
        PassOverFolder(failedFolder);
        return 1;
    }
    const CFolder* destFolder = *opened;
    // Without its source folder (gone since the scan, or a link now) nothing
    // can be told to lack a counterpart: only our own leftovers go.
    const CFolder* sourceFolder = worker.Source().Open(source).value_or(nullptr);
    if (sourceFolder == nullptr) return RemoveLeftovers(worker, *destFolder);
    // On a destination that folds case, a name renamed in the source within
    // its case is renamed too, and an entry whose name matches a source
    // entry's without regard to case is that entry's copy: it stays.
    const NamesByFold folded = SourceNamesByFold(*sourceFolder);
    MatchCase(folded, *destFolder);

    // The run's actor deletes what the walk finds to purge.
    class Carry final : public PurgeActor {
    public:
        Carry(Run& run, Worker& worker, const std::string& source, const std::string& dest, const CFolder& sourceFolder)
            : m_run(run), m_worker(worker), m_source(source), m_dest(dest), m_sourceFolder(sourceFolder) {}
        WalkStep Leftover(const CFolder& folder, const std::string& name) override {
            return m_run.DeleteTreeAt(m_worker, folder, name, Recording::Off) == Deletion::Stop ? WalkStep::Stop
                                                                                                : WalkStep::Go;
        }
        WalkStep Purge(const CFolder& folder, const std::string& name) override {
            if (EmptiedSincePlan()) {
                // Full when the run was planned and empty now: most likely a
                // drive or share that dropped away, or a folder being
                // refilled. Its destination keeps everything.
                const std::string why = "Its source folder " + m_source +
                                        " is empty, but it was not when the run was planned: nothing in it is deleted.";
                if (m_run.Ask(m_worker, {QuestionKind::CantDeleteFile, m_dest, why, PromptButtons::OkCancel,
                                         "Can't Delete File " + m_dest + " " + why}) != PromptAnswer::Ok)
                    return WalkStep::Stop;
                m_run.RecordPassedOver(m_dest);
                return WalkStep::End;
            }
            return m_run.DiscardPurged(m_worker, folder, name) == Deletion::Stop ? WalkStep::Stop : WalkStep::Go;
        }

    private:
        // Looked at before the first deletion only, so a purge with nothing
        // to delete lists the source folder no second time.
        bool EmptiedSincePlan() {
            if (m_bEmptiedChecked) return false;
            m_bEmptiedChecked = true;
            return m_run.m_pPlan && m_run.m_pPlan->FoundFull(PathBelow(m_run.m_strSource, m_source)) &&
                   !m_run.HasEntries(m_sourceFolder);
        }
        Run& m_run;
        Worker& m_worker;
        const std::string& m_source;
        const std::string& m_dest;
        const CFolder& m_sourceFolder;
        bool m_bEmptiedChecked = false;
    } carry(*this, worker, source, dest, *sourceFolder);
    switch (WalkPurge(*sourceFolder, *destFolder, folded, carry)) {
        case WalkStep::Go: return 1;
        case WalkStep::End: return RemoveLeftovers(worker, *destFolder);
        case WalkStep::Stop: return 0;
    }
    return 1;
}

bool Run::HasEntries(const CFolder& folder) const {
    CFileFind find;
    bool more = find.FindFile(folder);
    // A folder that cannot be listed is not taken for empty.
    if (!more) return !find.Status().ok();
    while (more) {
        more = find.FindNextFile();
        if (!IsNeverScanned(find, find.GetFileName())) return true;
    }
    return !find.Status().ok();
}

int Run::RemoveLeftovers(Worker& worker, const CFolder& folder, const std::string& source) {
    const CFolder* sourceFolder = nullptr;  // opened for the first temporary found
    bool sourceOpened = source.empty();
    CFileFind find;
    bool more = find.FindFile(folder);
    while (more) {
        more = find.FindNextFile();
        const std::string name = find.GetFileName();
        if (!IsOwnTemporary(name)) continue;
        if (!sourceOpened) {
            sourceFolder = worker.Source().Open(source).value_or(nullptr);
            sourceOpened = true;
        }
        // One that the source has too came in as a user's entry (a copy of
        // a leftover), and is mirrored like any other.
        FileStatus status;
        if (sourceFolder != nullptr && (GetFileStatus(*sourceFolder, name, status) || !IsAbsence(LastFailure())))
            continue;
        if (DeleteTreeAt(worker, folder, name, Recording::Off) == Deletion::Stop) return 0;
    }
    return 1;
}

int Run::TidyFolder(Worker& worker, const std::string& source, const std::string& dest) {
    if (m_bDeleteExtra != 0) return PurgeExtraneous(worker, source, dest);
    if (InPassedOverFolder(source, dest)) return 1;
    const CFolder* destFolder = worker.Dest().Open(dest).value_or(nullptr);
    if (destFolder != nullptr && JoinsNames(m_destCaps)) {
        if (const CFolder* sourceFolder = worker.Source().Open(source).value_or(nullptr))
            MatchCase(SourceNamesByFold(*sourceFolder), *destFolder);
    }
    // A folder not there yet holds no leftovers; a link in its place is met
    // by the jobs that write into it.
    return destFolder != nullptr ? RemoveLeftovers(worker, *destFolder, source) : 1;
}

}  // namespace tessik
