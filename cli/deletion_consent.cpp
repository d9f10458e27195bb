/*
 * Handles a plan that deletes or overwrites too much: one function asks a yes-or-no question on
 * the terminal and reads until an answer is clear, the other prints why the run was refused and
 * gives its exit status. Both start from the same count text and choose between delete and
 * overwrite wording by whether the plan is a large deletion.
 */
#include "deletion_consent.h"

#include <cctype>

#include "answer_reader.h"
#include "engine/deletion_guard.h"
#include "engine/overwrite_guard.h"
#include "exit_status.h"
#include "program_name.h"

namespace tessik::cli {
namespace {

std::string Prefixed(const std::string& text) { return std::string(kProgramName) + ": " + text; }

// Drops every blank, not just those at the ends, and lowers the case, so " Y es" becomes "yes".
// The loop variable is unsigned because isspace and tolower are undefined for negative char
// values.
std::string Word(const std::string& typed) {
    std::string word;
    for (unsigned char c : typed)
        if (!std::isspace(c)) word += static_cast<char>(std::tolower(c));
    return word;
}

}  // namespace

bool AskToDelete(const ActionTotals& plan, const Options& options, int answerFd, CTerminal& terminal) {
    const std::string counts = GuardText(plan, DisplayText(options.dest));
    const char* choices = IsLargeDeletion(plan) ? "Delete them? [y]es, [n]o: " : "Overwrite them? [y]es, [n]o: ";
    terminal.OpenQuestion(Prefixed(counts) + "\n" + choices);
    for (;;) {
        std::string typed;
        // End of input and a stop signal both count as no. The closing text starts with a newline
        // because no typed Enter has ended the question's line.
        if (ReadAnswerLine(answerFd, typed) != ReadResult::Line) {
            terminal.CloseQuestion("\n  -> no");
            return false;
        }
        const std::string word = Word(typed);
        if (word == "y" || word == "yes") {
            terminal.CloseQuestion("  -> yes");
            return true;
        }
        if (word == "n" || word == "no") {
            terminal.CloseQuestion("  -> no");
            return false;
        }
        // An empty line or any other word lands here, and the question is repeated with no limit
        // on tries.
        terminal.AskAgain(choices);
    }
}

int RefuseDeletions(RefusalKind kind, const ActionTotals& plan, const Options& options, CTerminal& terminal) {
    const std::string counts = GuardText(plan, DisplayText(options.dest));
    switch (kind) {
        case RefusalKind::TooManyOverwrites:
            terminal.PrintLines(Prefixed(OverwriteCountsText(plan, DisplayText(options.dest)) + " That is more than --max-overwrite=" +
                                         std::to_string(options.maxOverwrite.value_or(-1)) + "; nothing was written." +
                                         (ChangeCauseText(plan).empty() ? "" : " " + ChangeCauseText(plan))));
            break;
        case RefusalKind::TooManyDeletions:
            terminal.PrintLines(Prefixed(counts + " That is more than --max-delete=" +
                                         std::to_string(options.maxDelete.value_or(-1)) + "; nothing was written."));
            break;
        case RefusalKind::DeletionDeclined:
            // Kept short, since AskToDelete has already shown the counts with its question.
            terminal.PrintLines(Prefixed("nothing was written"));
            break;
        default:
            terminal.PrintLines(Prefixed(counts + (IsLargeDeletion(plan) ? " Give --force to delete them" : " Give --force to overwrite them") +
                                         ", or --on-error=ask to be asked on a terminal; nothing was written."));
            break;
    }
    return kExitUsage;
}

}  // namespace tessik::cli
