#pragma once
// What the user is told of a file whose copy a stop cut short: what became
// of the copy and of what stood at the destination, and what the two
// answers do (the run ends either way: OK names the file among those
// passed over, Cancel does not). One line that begins "The run ", after the
// path and a line break, so that a terminal shows it as the question's reason.
#include <string>

#include "mirror_rules.h"

namespace tessik {

// What stands under the file's name at the destination while its copy is
// cut short: the copy was written under a temporary name, which goes.
enum class CutShortLeaves { NoCopy, OlderCopy, OtherEntry };

// What a copy made as `step` leaves behind when it is cut short.
CutShortLeaves LeftByCutShortCopy(FileStep step);

// The sentence for a cut-short copy that leaves `left`.
std::string StoppedCopyText(CutShortLeaves left);

}  // namespace tessik
