#include "folder_check.h"

#include "platform/file_ops.h"

namespace tessik {

std::string CheckFolderPair(const std::string& source, const std::string& dest) {
    switch (RelateFolders(source, dest)) {
        case FolderRelation::Distinct:
            return {};
        case FolderRelation::Same:
            return "The source and the destination are the same folder: " + source;
        case FolderRelation::FirstInsideSecond:
            return "The source folder " + source + " lies inside the destination folder " + dest +
                   "; mirroring would delete or overwrite the source.";
        case FolderRelation::SecondInsideFirst:
            return "The destination folder " + dest + " lies inside the source folder " + source +
                   "; the mirror would copy itself without end.";
    }
    return {};
}

}  // namespace tessik
