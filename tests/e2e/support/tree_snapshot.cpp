/*
 * Compares two folder trees in two independent ways. SnapshotTree walks a tree into a map from
 * relative path to EntryInfo, and MirrorDifferences sets two such maps against each other, first
 * from the source's side, then for entries found only in the destination. RsyncChanges instead
 * asks rsync, in a dry run, what it would still change. Both return lines of text, and an empty
 * list means no difference by that method's own rules, which differ on directory modes and on how
 * exactly times must match.
 */
#include "tree_snapshot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "mirror_process.h"

namespace tessik::e2e {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order, so sorting makes lists comparable. A folder that cannot be opened
    // gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Adds everything below root/relative, keyed by the path from root: with relative "a", an entry
// "b" is stored as "a/b". A folder that cannot be opened throws.
void Walk(const std::string& root, const std::string& relative,
          std::map<std::string, EntryInfo>& entries) {
    const std::string dirPath = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(dirPath.c_str());
    if (!dir) throw std::runtime_error("opendir " + dirPath + ": " + std::strerror(errno));
    // Subfolders wait until this folder is closed, so one directory handle is open at a time,
    // however deep the tree.
    std::vector<std::string> subdirs;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        const std::string path = root + "/" + rel;
        struct stat st {};
        // lstat describes a link itself, so links are recorded and not followed. An entry gone
        // since readdir is left out.
        if (lstat(path.c_str(), &st) != 0) continue;
        EntryInfo info;
        // Keeps the permission, set-id and sticky bits and drops the file type.
        info.mode = st.st_mode & 07777;
        // Whole seconds only, so smaller differences in time do not show.
        info.mtime = st.st_mtim.tv_sec;
        info.size = static_cast<std::uint64_t>(st.st_size);
        if (S_ISREG(st.st_mode)) {
            info.type = 'f';
            info.content = ReadWhole(path);
        } else if (S_ISDIR(st.st_mode)) {
            info.type = 'd';
            subdirs.push_back(rel);
        } else if (S_ISLNK(st.st_mode)) {
            info.type = 'l';
            char target[4096];
            ssize_t n = readlink(path.c_str(), target, sizeof target);
            // readlink adds no terminating zero, so the length must come from its result.
            if (n > 0) info.target.assign(target, static_cast<std::size_t>(n));
        } else {
            // Pipes, sockets and devices all share this type.
            info.type = 's';
        }
        entries[rel] = info;
    }
    closedir(dir);
    for (const std::string& sub : subdirs) Walk(root, sub, entries);
}

std::string Octal(mode_t mode) {
    std::ostringstream text;
    text << std::oct << mode;
    return text.str();
}

}  // namespace

std::map<std::string, EntryInfo> SnapshotTree(const std::string& root) {
    std::map<std::string, EntryInfo> entries;
    Walk(root, "", entries);
    return entries;
}

std::vector<std::string> MirrorDifferences(const std::string& source, const std::string& dest) {
    const auto src = SnapshotTree(source);
    const auto dst = SnapshotTree(dest);
    std::vector<std::string> differences;
    for (const auto& [path, s] : src) {
        auto found = dst.find(path);
        if (s.type == 's') {
            // A special file is expected to be absent from the destination, so a missing one is no
            // difference.
            if (found != dst.end()) differences.push_back(path + ": special file was mirrored");
            continue;
        }
        if (found == dst.end()) {
            differences.push_back(path + ": missing");
            continue;
        }
        const EntryInfo& d = found->second;
        if (d.type != s.type) {
            differences.push_back(path + ": type " + d.type + ", expected " + s.type);
            // Entries of different types are not compared further.
            continue;
        }
        switch (s.type) {
            case 'f':
                if (d.content != s.content) differences.push_back(path + ": content differs");
                if (d.mode != s.mode)
                    differences.push_back(path + ": mode " + Octal(d.mode) + ", expected " + Octal(s.mode));
                if (d.mtime != s.mtime)
                    differences.push_back(path + ": mtime " + std::to_string(d.mtime) + ", expected " +
                                          std::to_string(s.mtime));
                break;
            case 'l':
                if (d.target != s.target)
                    differences.push_back(path + ": link target " + d.target + ", expected " + s.target);
                if (d.mtime != s.mtime) differences.push_back(path + ": link mtime differs");
                break;
            case 'd':
                // The owner's write bit is expected on every mirrored directory: a source mode of
                // 0555 must appear as 0755. Directory times are not compared.
                if (d.mode != (s.mode | S_IWUSR))
                    differences.push_back(path + ": directory mode " + Octal(d.mode) + ", expected " +
                                          Octal(s.mode | S_IWUSR));
                break;
        }
    }
    for (const auto& [path, d] : dst) {
        if (!src.count(path)) differences.push_back(path + ": extraneous");
    }
    return differences;
}

std::vector<std::string> RsyncChanges(const std::string& source, const std::string& dest,
                                      const std::vector<std::string>& excludes,
                                      const std::vector<std::string>& extraOptions) {
    // Covers contents, links, permissions and times, but not owners or groups. Times may differ by
    // one second, and those of directories are ignored.
    std::vector<std::string> argv{"rsync", "-rlpt", "--dry-run", "--itemize-changes",
                                  "--modify-window=1", "--omit-dir-times"};
    argv.insert(argv.end(), extraOptions.begin(), extraOptions.end());
    for (const std::string& e : excludes) argv.push_back("--exclude=" + e);
    // The trailing slash makes rsync compare the folder's contents, not the folder as an entry
    // inside dest.
    argv.push_back(source + "/");
    argv.push_back(dest + "/");
    RunResult result = RunProgram(argv);
    if (result.exitCode != 0) throw std::runtime_error("rsync failed: " + result.Describe());
    std::vector<std::string> changes;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        // ".d...p....." : a directory whose only change is its permission bits.
        if (line.size() > 11 && line[1] == 'd' && line.compare(0, 2, ".d") == 0 &&
            line.find_first_not_of(".p", 2) >= 11) {
            // Eleven item characters come before the space at index 11. For ".d...p..... sub/" the
            // search stops there and the line is skipped; for ".d..t...... sub/" it stops at 4 and
            // the line is kept.
            continue;
        }
        changes.push_back(line);
    }
    return changes;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace tessik::e2e
