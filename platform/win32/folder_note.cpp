// A folder keeps no values of Tessik's on Windows: the temporaries' names
// are then signed with the common key (engine/temporary_name.h).
#include "platform/folder_note.h"

namespace tessik {

SysResult<std::string> ReadFolderNote(const CFolder& folder, const std::string&) {
    return SysStatus::OfKind(FailureKind::Unsupported, "read the note of", folder.Path());
}

SysStatus AddFolderNote(const CFolder& folder, const std::string&, const std::string&) {
    return SysStatus::OfKind(FailureKind::Unsupported, "write the note of", folder.Path());
}

}  // namespace tessik
