// A stand-in for a file system that takes the composed and the decomposed
// Unicode forms of a name for one name, as HFS+ (and a NAS share serving
// Macs) does: a passthrough of a backing folder, mounted through libfuse3,
// whose names are looked up without regard to their form. By default it
// stores every name it is given decomposed (NFD), as HFS+ did; with
// --preserve it keeps each name in the form it was created with, as APFS
// does, and still finds it in either form.
//
//   form_stand_in [--preserve] BACKING MOUNTPOINT [fuse options]
//
// A test program only: single-threaded, no caching in the kernel, so every
// lookup reaches the name rules below.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <utf8proc.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_backing;
bool g_preserve = false;

std::string Decomposed(const std::string& name) {
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()), static_cast<utf8proc_ssize_t>(name.size()),
                     &mapped, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
    if (length < 0) return name;
    std::string result(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    std::free(mapped);
    return result;
}

// The backing path of the mounted `path`: each part is the backing entry
// whose name is that part in some form, or, where none is, the part as this
// file system would store it.
std::string Backing(const char* path) {
    std::string resolved = g_backing;
    const std::string whole = path;
    std::size_t start = 1;
    while (start <= whole.size()) {
        std::size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        const std::string part = whole.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        const std::string key = Decomposed(part);
        std::string found;
        if (DIR* dir = opendir(resolved.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                if (Decomposed(entry->d_name) == key) {
                    found = entry->d_name;
                    if (found == part) break;
                }
            }
            closedir(dir);
        }
        if (found.empty()) found = g_preserve ? part : key;
        resolved += "/" + found;
    }
    return resolved;
}

int Result(int rc) { return rc < 0 ? -errno : 0; }

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (fi != nullptr) return Result(fstat(static_cast<int>(fi->fh), st));
    return Result(lstat(Backing(path).c_str(), st));
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t filler, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* dir = opendir(Backing(path).c_str());
    if (dir == nullptr) return -errno;
    while (const dirent* entry = readdir(dir)) filler(buf, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    return 0;
}

int MkDir(const char* path, mode_t mode) { return Result(mkdir(Backing(path).c_str(), mode)); }
int Unlink(const char* path) { return Result(unlink(Backing(path).c_str())); }
int RmDir(const char* path) { return Result(rmdir(Backing(path).c_str())); }
int SymLink(const char* target, const char* path) { return Result(symlink(target, Backing(path).c_str())); }
int Link(const char* from, const char* to) { return Result(link(Backing(from).c_str(), Backing(to).c_str())); }

int ReadLink(const char* path, char* buf, size_t size) {
    const ssize_t length = readlink(Backing(path).c_str(), buf, size - 1);
    if (length < 0) return -errno;
    buf[length] = '\0';
    return 0;
}

int Rename(const char* from, const char* to, unsigned int flags) {
    const std::string source = Backing(from);
    const std::string target = Backing(to);
    if (flags != 0) return Result(renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), flags));
    return Result(rename(source.c_str(), target.c_str()));
}

int ChMod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (fi != nullptr) return Result(fchmod(static_cast<int>(fi->fh), mode));
    return Result(chmod(Backing(path).c_str(), mode));
}

int ChOwn(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
    return Result(lchown(Backing(path).c_str(), uid, gid));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi != nullptr) return Result(ftruncate(static_cast<int>(fi->fh), size));
    return Result(truncate(Backing(path).c_str(), size));
}

int UTimens(const char* path, const struct timespec times[2], fuse_file_info* fi) {
    if (fi != nullptr) return Result(futimens(static_cast<int>(fi->fh), times));
    return Result(utimensat(AT_FDCWD, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Open(const char* path, fuse_file_info* fi) {
    const int fd = open(Backing(path).c_str(), fi->flags & ~O_NOFOLLOW);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = open(Backing(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t done = pread(static_cast<int>(fi->fh), buf, size, offset);
    return done < 0 ? -errno : static_cast<int>(done);
}

int Write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t done = pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return done < 0 ? -errno : static_cast<int>(done);
}

int Release(const char*, fuse_file_info* fi) { return Result(close(static_cast<int>(fi->fh))); }
int FSync(const char*, int, fuse_file_info* fi) { return Result(fsync(static_cast<int>(fi->fh))); }
int StatFs(const char*, struct statvfs* st) { return Result(statvfs(g_backing.c_str(), st)); }

int SetXattr(const char* path, const char* name, const char* value, size_t size, int flags) {
    return Result(lsetxattr(Backing(path).c_str(), name, value, size, flags));
}

int GetXattr(const char* path, const char* name, char* value, size_t size) {
    const ssize_t length = lgetxattr(Backing(path).c_str(), name, value, size);
    return length < 0 ? -errno : static_cast<int>(length);
}

int ListXattr(const char* path, char* list, size_t size) {
    const ssize_t length = llistxattr(Backing(path).c_str(), list, size);
    return length < 0 ? -errno : static_cast<int>(length);
}

int RemoveXattr(const char* path, const char* name) { return Result(lremovexattr(Backing(path).c_str(), name)); }

void* Init(fuse_conn_info*, fuse_config* config) {
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->hard_remove = 1;  // an open file unlinked is gone, not renamed to a hidden name
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<char*> args{argv[0]};
    int next = 1;
    if (next < argc && std::strcmp(argv[next], "--preserve") == 0) {
        g_preserve = true;
        ++next;
    }
    if (argc - next < 2) {
        std::fprintf(stderr, "usage: %s [--preserve] BACKING MOUNTPOINT [fuse options]\n", argv[0]);
        return 2;
    }
    char* backing = realpath(argv[next], nullptr);
    if (backing == nullptr) {
        std::perror(argv[next]);
        return 2;
    }
    g_backing = backing;
    std::free(backing);
    args.push_back(argv[next + 1]);
    static char single[] = "-s";
    static char foreground[] = "-f";
    args.push_back(single);
    args.push_back(foreground);
    for (int i = next + 2; i < argc; ++i) args.push_back(argv[i]);

    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.mkdir = MkDir;
    ops.unlink = Unlink;
    ops.rmdir = RmDir;
    ops.symlink = SymLink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChMod;
    ops.chown = ChOwn;
    ops.truncate = Truncate;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.release = Release;
    ops.fsync = FSync;
    ops.setxattr = SetXattr;
    ops.getxattr = GetXattr;
    ops.listxattr = ListXattr;
    ops.removexattr = RemoveXattr;
    ops.readdir = ReadDir;
    ops.init = Init;
    ops.create = Create;
    ops.utimens = UTimens;
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
