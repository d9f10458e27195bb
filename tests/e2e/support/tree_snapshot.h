#pragma once
// What a tree holds, read with lstat (links never followed), and how a
// mirror of it must look: the checks that the end-to-end tests apply.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessik::e2e {

struct EntryInfo {
    char type = '?';         // f file, d directory, l link, s anything special
    mode_t mode = 0;         // permission bits with setuid, setgid, sticky
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // whole seconds
    std::string content;     // a file's bytes
    std::string target;      // a link's target text
};

// A file's bytes; empty when it cannot be read.
std::string ReadWhole(const std::string& path);
// The names in `folder` (not below it), sorted; none when it cannot be read.
std::vector<std::string> ListNames(const std::string& folder);

// Every entry below `root` by its path relative to it; the root itself is
// not listed.
std::map<std::string, EntryInfo> SnapshotTree(const std::string& root);

// The ways in which `dest` is not a mirror of `source`, one line each: every
// file with its bytes, permission bits and whole-second last-write time,
// every link with its target text and time, every directory with the
// source's permission bits plus the owner's write bit; FIFOs, sockets and
// devices absent; nothing else in `dest`. Empty when it is a mirror.
std::vector<std::string> MirrorDifferences(const std::string& source, const std::string& dest);

// rsync's view as an independent oracle: the items it would still change
// (itemized, with a one-second window for times, directory times left out,
// `excludes` passed as --exclude). Lines for directories' own permission
// bits are dropped: a destination folder always keeps its owner's write bit.
// `extraOptions` adds to the comparison (-goA: owner, group, access lists).
std::vector<std::string> RsyncChanges(const std::string& source, const std::string& dest,
                                      const std::vector<std::string>& excludes,
                                      const std::vector<std::string>& extraOptions = {});

// Lines joined for a failure message.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace tessik::e2e
