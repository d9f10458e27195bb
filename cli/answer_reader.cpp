#include "answer_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "stop_signal.h"
#include "terminal.h"

namespace tessik::cli {

ReadResult ReadAnswerLine(int fd, std::string& line) {
    line.clear();
    for (;;) {
        if (StopSignal() != 0) return ReadResult::Stopped;
        pollfd fds[2] = {{fd, POLLIN, 0}, {StopWakeFd(), POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        int ready = poll(fds, count, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return ReadResult::End;
        }
        if (count == 2 && (fds[1].revents & POLLIN)) return ReadResult::Stopped;
        if (fds[0].revents == 0) continue;
        char c = 0;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return line.empty() ? ReadResult::End : ReadResult::Line;
        if (c == '\n') return ReadResult::Line;
        line += c;
    }
}

int OpenAnswerInput(bool& ownsFd) {
    ownsFd = false;
    if (IsTerminal(STDIN_FILENO)) return STDIN_FILENO;
    int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (tty >= 0) {
        ownsFd = true;
        return tty;
    }
    return STDIN_FILENO;
}

}  // namespace tessik::cli
