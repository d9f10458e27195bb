#pragma once
// Real temporary trees for the engine tests: a fresh folder under the
// system's temporary folder, removed with everything in it at the end.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tessik::test {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return m_root; }
    // Root() + "/" + relative.
    std::string Path(const std::string& relative) const;

    // Each creates the missing parent folders first.
    void MakeDir(const std::string& relative, mode_t mode = 0755) const;
    void WriteFile(const std::string& relative, const std::string& content,
                   mode_t mode = 0644) const;
    // A sparse file of `size` bytes: cheap however large.
    void WriteSparseFile(const std::string& relative, std::uint64_t size) const;
    // A file of `size` zero bytes whose blocks are all allocated but never
    // written: made at once, yet with no holes, so a copy writes it out in
    // full. It takes `size` bytes of the disk while it lasts.
    void WriteAllocatedFile(const std::string& relative, std::uint64_t size) const;
    void MakeLink(const std::string& target, const std::string& relative) const;
    void MakeFifo(const std::string& relative) const;
    // Last-access and last-write time, in whole seconds plus nanoseconds.
    void SetTimes(const std::string& relative, std::int64_t seconds, long nanoseconds = 0) const;

    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;  // lstat: a dangling link exists

private:
    std::string m_root;
};

// The status of the entry at `path` itself; throws when there is none.
struct stat Lstat(const std::string& path);
// Its permission bits with setuid, setgid and sticky.
mode_t ModeOf(const std::string& path);

// Removes a tree whatever its permission bits, links never followed.
void RemoveTreeForce(const std::string& path);

// True when the process may ignore permission bits (root).
bool RunningAsRoot();

}  // namespace tessik::test
