// A source file with several names (hard links) stays one file at a
// destination that has hard links: the name the scan meets first is copied,
// every other name is made a name of that copy. A worker with another name
// waits for the first name's copy while a worker has it in hand; one not yet
// taken (with several scan threads its job may even come after this one's)
// is waited for a short while only, and the name is then copied on its own
// (the next run links it): no worker ever waits for a job that cannot come.
#include "run.h"
#include "up_to_date.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

std::pair<std::uint64_t, std::uint64_t> KeyOf(const EntryIdentity& identity) {
    return {identity.m_nVolume, identity.m_nObject};
}

}  // namespace

bool Run::ScanHardLinkName(const CFileFind& find, const EntryIdentity& identity, const std::string& /*source*/,
                                     const std::string& dest, const CFolder* destFolder, const FileStatus* destStatus,
                                     const FolderRef& folder) {
    const std::string name = find.GetFileName();
    const std::uint64_t length = find.GetLength();
    std::unique_lock lock(m_linkLock);
    m_bHasLinkGroups = true;
    LinkGroup fresh;
    fresh.m_strFirstDest = dest;
    const auto [group, first] = m_linkGroups.try_emplace(KeyOf(identity), std::move(fresh));
    if (first) {
        const bool upToDate = destStatus != nullptr &&
                              IsUpToDate(EntryKind::File, length, find.GetLastWriteTime(), *destStatus, m_likeness) &&
                              SameAttributes(find.GetAttributes(), destStatus->Attributes(), m_likeness);
        if (upToDate && m_bChecksum) {
            // The copy compares the content first, as for every file, and
            // counts it as one to copy when it differs.
            m_firstNames.emplace(dest, KeyOf(identity));
            lock.unlock();
            folder->Hold();
            AddScanned(1, 0, 0);
            return QueueJob({JobCopyFile, find.GetFilePath(), dest, folder, nullptr});
        }
        if (upToDate) {
            if (m_nSlicePercent > 0) NoteSliceCandidate(find.GetFilePath(), dest);
            group->second.m_state = LinkGroup::State::Copied;
            EntryIdentity held;
            if (GetEntryIdentity(*destFolder, name, held).ok()) group->second.m_destIdentity = held;
            AddScanned(1, 0, 0);
            return true;
        }
        m_firstNames.emplace(dest, KeyOf(identity));
        lock.unlock();  // never held while the queue may make the scan wait
        folder->Hold();
        AddScanned(1, 1, static_cast<std::int64_t>(length));
        return QueueJob({JobCopyFile, find.GetFilePath(), dest, folder, nullptr});
    }
    // Another name: nothing to do when it is the first's copy already.
    EntryIdentity held;
    if (group->second.m_state == LinkGroup::State::Copied && group->second.m_destIdentity && destFolder != nullptr &&
        GetEntryIdentity(*destFolder, name, held).ok() && held == *group->second.m_destIdentity) {
        AddScanned(1, 0, 0);
        return true;
    }
    lock.unlock();
    folder->Hold();
    AddScanned(1, 1, 0);  // no byte of it is copied
    return QueueJob({JobCopyFile, find.GetFilePath(), dest, folder, nullptr});
}

std::string Run::LinkedCopyOf(const CFolder& sourceFolder, const std::string& sourceName,
                                        const std::string& dest) {
    if (!m_bHasLinkGroups || !m_destCaps.m_bHardLinks) return {};
    EntryIdentity identity;
    if (!GetEntryIdentity(sourceFolder, sourceName, identity).ok()) return {};
    std::unique_lock lock(m_linkLock);
    const auto group = m_linkGroups.find(KeyOf(identity));
    if (group == m_linkGroups.end()) return {};
    LinkGroup& linked = group->second;
    if (linked.m_strFirstDest == dest) {
        // The first name itself: its copy is now in hand.
        if (linked.m_state == LinkGroup::State::Pending) linked.m_state = LinkGroup::State::Copying;
        lock.unlock();
        m_linkChanged.notify_all();
        return {};
    }
    // A first name that no worker has taken within kUntaken is given up on
    // (this name is then copied by itself); one being copied is waited for
    // until its copy ends. FinishFirstName and a stop wake the wait.
    constexpr auto kUntaken = std::chrono::seconds(2);
    const auto giveUp = std::chrono::steady_clock::now() + kUntaken;
    while (m_bStopped == 0) {
        if (linked.m_state == LinkGroup::State::Copying)
            m_linkChanged.wait(lock);
        else if (linked.m_state == LinkGroup::State::Pending && std::chrono::steady_clock::now() < giveUp)
            m_linkChanged.wait_until(lock, giveUp);
        else
            break;
    }
    return linked.m_state == LinkGroup::State::Copied ? linked.m_strFirstDest : std::string();
}

void Run::FinishFirstName(const std::string& dest, bool copied) {
    if (!m_bHasLinkGroups) return;
    {
        std::lock_guard lock(m_linkLock);
        const auto key = m_firstNames.find(dest);
        if (key == m_firstNames.end()) return;
        LinkGroup& group = m_linkGroups[key->second];
        if (group.m_state == LinkGroup::State::Pending || group.m_state == LinkGroup::State::Copying)
            group.m_state = copied ? LinkGroup::State::Copied : LinkGroup::State::Failed;
    }
    m_linkChanged.notify_all();
}

int Run::LinkToFirstName(Worker& worker, const std::string& firstDest, const std::string& dest) {
    // The first name's folder through a handle of its own: the cursor moves
    // on to the folder of `dest`.
    CFolderCursor& cursor = worker.Dest();
    std::string fromName;
    const CFolder* from = cursor.OpenParent(firstDest, fromName).value_or(nullptr);
    CFolder fromFolder;
    if (from == nullptr || !fromFolder.OpenSame(*from).ok()) return -1;
    std::string destName;
    const CFolder* destFolder = cursor.OpenParent(dest, destName).value_or(nullptr);
    if (destFolder == nullptr) return -1;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string temporary = NextTemporaryName();
        if (const SysStatus linked = CreateHardLink(fromFolder, fromName, *destFolder, temporary); !linked.ok()) {
            if (linked.kind() == FailureKind::Exists) continue;
            return -1;  // no more names for it (a link limit), or no links here after all
        }
        const bool renamed = RenameEntry(*destFolder, temporary, destName).ok();
        // A rename onto another name of the same file changes nothing and
        // leaves the temporary.
        (void)DeleteFile(*destFolder, temporary);
        return renamed ? 1 : -1;
    }
    return -1;
}

void Run::NoteNoHardLinks() {
    if (m_bLinksNoted.exchange(true)) return;
    std::lock_guard lock(m_reportLock);
    m_destNotes.push_back("the destination has no hard links: each name of a file with several was copied on its own");
}

}  // namespace tessik
