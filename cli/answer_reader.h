#pragma once
// Reads one typed answer from the terminal (or from standard input) without
// keeping the run hostage: a stop signal ends the wait at once.
#include <string>

namespace tessik::cli {

enum class ReadResult {
    Line,     // a line came (without its newline)
    End,      // end of input, or the input failed
    Stopped,  // a stop signal came while waiting
};

// Reads byte by byte up to a newline, so that answers given ahead of time
// (through a pipe) are left for the next question.
ReadResult ReadAnswerLine(int fd, std::string& line);

// The descriptor answers are read from: standard input when it is a
// terminal, else the controlling terminal, else standard input after all.
// `ownsFd` tells whether the caller must close it.
int OpenAnswerInput(bool& ownsFd);

}  // namespace tessik::cli
