/*
 * Builds the name from the key note in the destination folder, writing a new note when the first
 * read fails.
 */
#include "support/leftover_name.h"

#include <optional>
#include <stdexcept>

#include "engine/temporary_name.h"
#include "platform/folder.h"
#include "platform/folder_note.h"

namespace tessik::e2e {

std::string LeftoverName(const std::string& dest, std::uint64_t n) {
    CFolder root;
    if (!root.OpenRoot(dest).ok()) throw std::runtime_error("cannot open " + dest);
    constexpr char kNote[] = "temporary-key";  // as the engine keeps it
    SysResult<std::string> text = ReadFolderNote(root, kNote);
    // Read back after writing, so the name uses the key as the folder now returns it.
    if (!text.ok() && AddFolderNote(root, kNote, KeyText(NewTemporaryKey())).ok()) text = ReadFolderNote(root, kNote);
    const std::optional<TemporaryKey> key = text.ok() ? KeyFromText(*text) : std::nullopt;
    return MakeTemporaryName(key.value_or(kCommonTemporaryKey), n);
}

}  // namespace tessik::e2e
