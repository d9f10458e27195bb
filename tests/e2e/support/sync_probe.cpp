// Preloaded into tessik-mirror by the final-sync tests: syncfs notes the
// device of the file system it was asked to flush, one line each, in the
// file that TESSIK_SYNC_LOG names, and flushes nothing for real (the tests
// would otherwise wait for every dirty page of the machine's disk).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int syncfs(int fd) {
    const char* log = getenv("TESSIK_SYNC_LOG");
    struct stat st {};
    if (log == nullptr || fstat(fd, &st) != 0) return 0;
    const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0) return 0;
    dprintf(out, "%llu\n", static_cast<unsigned long long>(st.st_dev));
    close(out);
    return 0;
}
