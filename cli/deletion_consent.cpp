#include "deletion_consent.h"

#include <cctype>

#include "answer_reader.h"
#include "engine/deletion_guard.h"
#include "exit_status.h"
#include "version.h"

namespace tessik::cli {
namespace {

std::string Prefixed(const std::string& text) { return std::string(kProgramName) + ": " + text; }

std::string Word(const std::string& typed) {
    std::string word;
    for (unsigned char c : typed)
        if (!std::isspace(c)) word += static_cast<char>(std::tolower(c));
    return word;
}

// Asks on the terminal; true only for a typed yes.
bool AskToDelete(const std::string& counts, int answerFd, CTerminal& terminal) {
    const char* choices = "Delete them? [y]es, [n]o: ";
    terminal.OpenQuestion(Prefixed(counts) + "\n" + choices);
    for (;;) {
        std::string typed;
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
        terminal.AskAgain(choices);
    }
}

}  // namespace

std::optional<int> WeighDeletions(const ActionTotals& plan, const Options& options, bool mayAsk,
                                  int answerFd, CTerminal& terminal) {
    const std::string counts = DeletionCountsText(plan, DisplayText(options.dest));
    if (options.maxDelete && plan.EntriesToDelete() > *options.maxDelete) {
        terminal.PrintLines(Prefixed(counts + " That is more than --max-delete=" +
                                     std::to_string(*options.maxDelete) +
                                     "; nothing was written."));
        return kExitUsage;
    }
    if (options.force || !IsLargeDeletion(plan)) return std::nullopt;
    if (mayAsk) {
        if (AskToDelete(counts, answerFd, terminal)) return std::nullopt;
        terminal.PrintLines(Prefixed("nothing was written"));
        return kExitUsage;
    }
    terminal.PrintLines(Prefixed(counts + " Give --force to delete them, or --on-error=ask to be "
                                          "asked on a terminal; nothing was written."));
    return kExitUsage;
}

}  // namespace tessik::cli
