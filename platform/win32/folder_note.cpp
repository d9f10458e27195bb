// A folder keeps no values of Tessik's on Windows: the temporaries' names
// are then signed with the common key (engine/temporary_name.h).
#include "platform/folder_note.h"

#include "platform/file_exception.h"

namespace tessik {

std::optional<std::string> ReadFolderNote(const CFolder&, const std::string&) {
    SetLastSystemError(SystemCodeFor(FailureKind::Unsupported));
    return std::nullopt;
}

bool AddFolderNote(const CFolder&, const std::string&, const std::string&) {
    SetLastSystemError(SystemCodeFor(FailureKind::Unsupported));
    return false;
}

}  // namespace tessik
