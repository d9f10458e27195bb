/*
 * Words the message for a file whose copy was stopped partway: the step the copy was carrying out
 * decides what remains under the file's name, and that result picks the middle clause of one fixed
 * sentence.
 */
#include "stopped_copy_text.h"

namespace tessik {

CutShortLeaves LeftByCutShortCopy(FileStep step) {
    switch (step) {
        case FileStep::Replace: return CutShortLeaves::OlderCopy;
        case FileStep::ClearAndCreate: return CutShortLeaves::OtherEntry;
        // These steps share the NoCopy return below the switch; without a default label, a
        // compiler can warn about an unhandled step.
        case FileStep::UpToDate:
        case FileStep::WriteStatus:
        case FileStep::Create: break;
    }
    return CutShortLeaves::NoCopy;
}

std::string StoppedCopyText(CutShortLeaves left) {
    // Stays empty only for a value outside the enumeration.
    const char* what = "";
    switch (left) {
        case CutShortLeaves::NoCopy: what = "the destination has no copy of this file"; break;
        case CutShortLeaves::OlderCopy: what = "the older copy at the destination stays as it was"; break;
        case CutShortLeaves::OtherEntry: what = "what stands under its name at the destination stays as it was"; break;
    }
    return std::string("The run was stopped before this file was complete: the part copied is removed, and ") + what +
           ". OK ends the run and names the file among those passed over; Cancel ends the run without naming it.";
}

}  // namespace tessik
