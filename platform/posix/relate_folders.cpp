// How two folders lie to each other, by device and inode up the chain of
// ancestors, so that links, "..", doubled or trailing slashes and bind
// mounts cannot hide that the destination lies inside the source.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_ops.h"

namespace tessik {

namespace {

// One folder of an ancestor chain: an existing folder by its identity, or a
// folder not yet made, by its nearest existing ancestor and the path below it.
struct Node {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string tail;
    bool operator==(const Node&) const = default;
};

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    const std::string base = cwd ? std::string(cwd.get()) : std::string("/");
    return path.empty() ? base : base + "/" + path;
}

std::string Resolve(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The folder above an absolute path; the root for the root.
std::string Parent(const std::string& path) { return std::string(ParentFolder(path)); }

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;

// The chain from the folder itself up to the root, the folder first.
std::vector<Node> AncestorChain(const std::string& path, int links = 0) {
    const auto parts = Components(Absolute(path));

    // The nearest ancestor that exists, resolved; the root always does.
    std::size_t existing = parts.size();
    std::string anchor;
    for (; existing > 0; --existing) {
        std::string prefix;
        for (std::size_t i = 0; i < existing; ++i) prefix += "/" + parts[i];
        anchor = Resolve(prefix);
        if (!anchor.empty()) break;
    }
    if (existing == 0) anchor = std::string(1, '/');

    // A dangling link is where the folder will be made, through the link:
    // follow its text as the kernel would once its target exists.
    if (existing < parts.size() && parts[existing] != "." && parts[existing] != ".." && links < kMaxLinks) {
        const std::string next = anchor == "/" ? "/" + parts[existing] : anchor + "/" + parts[existing];
        struct stat st {};
        std::optional<std::string> target;
        if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (SysResult<std::string> text = ReadLink(next); text.ok()) target = std::move(text).value();
        }
        if (target && !target->empty()) {
            std::string redirected = (*target)[0] == '/' ? *target : anchor + "/" + *target;
            for (std::size_t i = existing + 1; i < parts.size(); ++i) redirected += "/" + parts[i];
            return AncestorChain(redirected, links + 1);
        }
    }

    // The rest is read lexically: nothing of it exists to be resolved.
    std::vector<std::string> tail;
    for (std::size_t i = existing; i < parts.size(); ++i) {
        if (parts[i] == ".") continue;
        if (parts[i] == "..") {
            if (!tail.empty()) {
                tail.pop_back();
            } else {
                anchor = Parent(anchor);
            }
            continue;
        }
        tail.push_back(parts[i]);
    }

    std::vector<Node> chain;
    struct stat st {};
    const bool anchorKnown = ::stat(anchor.c_str(), &st) == 0;
    for (std::size_t n = tail.size(); n > 0; --n) {
        std::string below;
        for (std::size_t i = 0; i < n; ++i) below += "/" + tail[i];
        chain.push_back(Node{anchorKnown ? st.st_dev : 0, anchorKnown ? st.st_ino : 0, below});
    }
    for (std::string folder = anchor;; folder = Parent(folder)) {
        if (::stat(folder.c_str(), &st) == 0) chain.push_back(Node{st.st_dev, st.st_ino, {}});
        if (folder == "/") break;
    }
    return chain;
}

bool HasProperAncestor(const std::vector<Node>& chain, const Node& node) {
    for (std::size_t i = 1; i < chain.size(); ++i)
        if (chain[i] == node) return true;
    return false;
}

}  // namespace

FolderRelation RelateFolders(const std::string& first, const std::string& second) {
    const int savedErrno = errno;
    const auto a = AncestorChain(first);
    const auto b = AncestorChain(second);
    errno = savedErrno;
    if (a.empty() || b.empty()) return FolderRelation::Distinct;
    if (a.front() == b.front()) return FolderRelation::Same;
    if (HasProperAncestor(a, b.front())) return FolderRelation::FirstInsideSecond;
    if (HasProperAncestor(b, a.front())) return FolderRelation::SecondInsideFirst;
    return FolderRelation::Distinct;
}

}  // namespace tessik
