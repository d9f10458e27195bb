/*
 * Keeps one small text file per destination, holding a backup folder's path and a newline. Noting,
 * finding and forgetting all take the file's name from NoteName, so they meet on the same note by
 * whatever path the destination is reached, but only while that folder can be opened. The
 * functions ending in "In" do the work; the others pass them ProgramStateFolder().
 */
#include "undo_index.h"

#include "platform/entry_identity.h"
#include "platform/file.h"
#include "platform/file_ops.h"
#include "platform/folder.h"
#include "platform/record_file.h"

namespace tessik {
namespace {

// The note's file for `dest`; empty when the folder cannot be opened.
std::string NoteName(const std::string& dest) {
    CFolder folder;
    EntryIdentity identity;
    if (!folder.OpenRoot(dest).ok() || !GetEntryIdentity(folder, "", identity).ok()) return {};
    // Volume 5 and object 1234 give "dest-5-1234"; the dash keeps 1 and 23 apart from 12 and 3.
    return "dest-" + std::to_string(identity.m_nVolume) + "-" + std::to_string(identity.m_nObject);
}

}  // namespace

bool NoteJournalFolderIn(const std::string& stateFolder, const std::string& dest, const std::string& backupDir) {
    const std::string name = NoteName(dest);
    if (stateFolder.empty() || name.empty()) return false;
    const std::string folder = JoinPath(stateFolder, "journals");
    if (!CreateFolderPath(folder).ok()) return false;
    // Written whole under a name of its own, then renamed over the old note,
    // so a reader never meets half of one.
    CFolder notes;
    if (!notes.OpenRoot(folder).ok()) return false;
    // The same name each time, so what an interrupted call left is deleted first; usually there is
    // nothing, hence the ignored result.
    const std::string temporary = name + ".new";
    (void)DeleteFile(notes, temporary);
    CFile file;
    if (!file.CreateNew(notes, temporary).ok()) return false;
    const std::string text = backupDir + "\n";
    // Close is checked too, as a write error may show only there; until the rename the old note
    // stands untouched.
    if (!file.Write(text.data(), text.size()).ok() || !file.Close().ok()) {
        (void)file.Close();
        (void)DeleteFile(notes, temporary);
        return false;
    }
    return RenameEntry(notes, temporary, name).ok();
}

std::optional<std::string> NotedJournalFolderIn(const std::string& stateFolder, const std::string& dest) {
    const std::string name = NoteName(dest);
    if (stateFolder.empty() || name.empty()) return std::nullopt;
    CFolder notes;
    CFile file;
    if (!notes.OpenRoot(JoinPath(stateFolder, "journals")).ok() || !file.OpenRead(notes, name).ok())
        return std::nullopt;
    std::string text;
    char buffer[4096];
    // A read may return less than the buffer holds; only a count of 0 ends the text.
    for (;;) {
        const SysResult<std::size_t> count = file.Read(buffer, sizeof buffer);
        if (!count.ok()) return std::nullopt;
        if (*count == 0) break;
        text.append(buffer, *count);
    }
    // Only a whole note counts: one line with its end.
    if (text.size() < 2 || text.back() != '\n') return std::nullopt;
    // With its end removed, "/b\n" gives "/b", while "/a\n/b\n" still holds a newline and is
    // refused.
    text.pop_back();
    if (text.find('\n') != std::string::npos) return std::nullopt;
    return text;
}

void ForgetJournalFolderIn(const std::string& stateFolder, const std::string& dest) {
    const std::string name = NoteName(dest);
    CFolder notes;
    if (stateFolder.empty() || name.empty() || !notes.OpenRoot(JoinPath(stateFolder, "journals")).ok()) return;
    (void)DeleteFile(notes, name);
}

void ForgetJournalFolder(const std::string& dest) { ForgetJournalFolderIn(ProgramStateFolder(), dest); }

bool NoteJournalFolder(const std::string& dest, const std::string& backupDir) {
    return NoteJournalFolderIn(ProgramStateFolder(), dest, backupDir);
}

std::optional<std::string> NotedJournalFolder(const std::string& dest) {
    return NotedJournalFolderIn(ProgramStateFolder(), dest);
}

}  // namespace tessik
