/*
 * Maps the console layer's outcome of reading an answer onto the front end's own result type and
 * passes the choice of input descriptor straight through.
 */
#include "answer_reader.h"

#include "platform/console.h"

namespace tessik::cli {

ReadResult ReadAnswerLine(int fd, std::string& line) {
    switch (console::ReadAnswerLine(fd, line)) {
        case console::AnswerRead::Line: return ReadResult::Line;
        case console::AnswerRead::Stopped: return ReadResult::Stopped;
        case console::AnswerRead::End: break;
    }
    return ReadResult::End;
}

int OpenAnswerInput(bool& ownsFd) { return console::OpenAnswerInput(ownsFd); }

}  // namespace tessik::cli
