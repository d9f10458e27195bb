// The least a first mirror of a tree must cost on this machine: eight
// threads that only create the tree's folders and write its files, the same
// names and sizes, from a buffer already in memory. Nothing is read from the
// source, compared, or given a time or permission, so no mirror tool can do
// the same work in less. It ends as tessik-mirror's run does, with one flush
// of the destination's file system (syncfs), so that both leave the same on
// the disk; --no-sync leaves it out, as tessik-mirror's --no-sync does.
//
//     tessik-write-floor [--no-sync] MANIFEST DEST [THREADS]
//
// MANIFEST lists the tree, one entry a line: "d RELATIVE/PATH" for a folder
// (parents before children) and "f SIZE RELATIVE/PATH" for a file. DEST must
// not exist. Prints the seconds the writing took, from the first folder made
// to the last file closed and flushed (reading the manifest is not counted).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct File {
    std::string path;
    long long size = 0;
};

[[noreturn]] void Fail(const std::string& what, int error) {
    std::fprintf(stderr, "tessik-write-floor: %s: %s\n", what.c_str(), std::strerror(error));
    std::exit(1);
}

bool ReadManifest(const char* name, const std::string& dest, std::vector<std::string>& folders,
                  std::vector<File>& files) {
    std::ifstream in(name);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line[0] == 'd' && line[1] == ' ') {
            folders.push_back(dest + "/" + line.substr(2));
        } else if (line.size() > 2 && line[0] == 'f' && line[1] == ' ') {
            const std::size_t space = line.find(' ', 2);
            if (space == std::string::npos) return false;
            files.push_back({dest + "/" + line.substr(space + 1), std::atoll(line.substr(2, space - 2).c_str())});
        } else if (!line.empty()) {
            return false;
        }
    }
    return true;
}

// Writes one file in chunks of the buffer's size.
void WriteFile(const File& file, const std::vector<char>& buffer) {
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail(file.path, errno);
    long long left = file.size;
    while (left > 0) {
        const std::size_t chunk = left < static_cast<long long>(buffer.size()) ? static_cast<std::size_t>(left)
                                                                               : buffer.size();
        const ssize_t written = ::write(fd, buffer.data(), chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(file.path, errno);
        }
        left -= written;
    }
    if (::close(fd) != 0) Fail(file.path, errno);
}

}  // namespace

int main(int argc, char** argv) {
    bool sync = true;
    if (argc > 1 && std::strcmp(argv[1], "--no-sync") == 0) {
        sync = false;
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: tessik-write-floor [--no-sync] MANIFEST DEST [THREADS]\n");
        return 2;
    }
    const std::string dest = argv[2];
    const int threads = argc == 4 ? std::atoi(argv[3]) : 8;
    if (threads < 1 || threads > 256) {
        std::fprintf(stderr, "tessik-write-floor: THREADS is a number from 1 to 256, not \"%s\"\n", argv[3]);
        return 2;
    }
    std::vector<std::string> folders;
    std::vector<File> files;
    if (!ReadManifest(argv[1], dest, folders, files)) {
        std::fprintf(stderr, "tessik-write-floor: %s is no manifest (lines \"d PATH\" and \"f SIZE PATH\")\n",
                     argv[1]);
        return 2;
    }
    // 8 MiB, as a copy's chunk; the bytes differ so no layer below can
    // take the files for holes.
    std::vector<char> buffer(8u << 20);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i * 2654435761u >> 13);

    const auto start = std::chrono::steady_clock::now();
    if (::mkdir(dest.c_str(), 0755) != 0) Fail(dest, errno);
    // The folders come first and in order, on one thread, as a parent must
    // exist before its children; the files then go to the threads in turn.
    for (const std::string& folder : folders) {
        if (::mkdir(folder.c_str(), 0755) != 0) Fail(folder, errno);
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            for (std::size_t n = next++; n < files.size(); n = next++) WriteFile(files[n], buffer);
        });
    }
    for (std::thread& worker : workers) worker.join();
    if (sync) {
        const int fd = ::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) Fail(dest, errno);
        ::close(fd);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
    return 0;
}
