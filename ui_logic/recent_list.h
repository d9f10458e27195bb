#pragma once
// The ten most recent folders of one role (source or destination): index 0
// the newest, an empty string an empty slot. Paths are the front end's own
// bytes (UTF-8 on Windows, the file system's bytes on Linux).
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace tessik {

inline constexpr int kRecentCount = 10;
using RecentList = std::array<std::string, kRecentCount>;

inline constexpr char kSourceSection[] = "SrcMRU";
inline constexpr char kDestSection[] = "DisMRU";

// Whether two folder texts name the same recent entry. Windows compares
// without regard to case, as its file systems do; Linux compares exactly,
// since two names that differ only in case are two folders there.
using SamePathFn = std::function<bool(std::string_view, std::string_view)>;
bool SamePathExact(std::string_view a, std::string_view b);

// Moves `path` to the front: a listed entry (the first that `same` matches)
// is taken out and the entries before it move down one place; an unlisted
// path pushes every entry down and the oldest drops out. The front takes
// `path`'s own spelling.
void MoveToFront(RecentList& list, const std::string& path, const SamePathFn& same);

// The per-user store of the lists: sections "SrcMRU" and "DisMRU", entries
// "0" to "9". Each window brings its own (QSettings, the registry).
class IRecentStore {
public:
    virtual ~IRecentStore() = default;
    // The entry, or the empty string when it or its section is missing.
    virtual std::string Read(const char* section, int index) = 0;
    // A failed write is not reported: the next start shows what is stored.
    virtual void Write(const char* section, int index, const std::string& value) = 0;
};

RecentList ReadRecentList(IRecentStore& store, const char* section);
// Writes all ten entries, empty slots as empty strings.
void WriteRecentList(IRecentStore& store, const char* section, const RecentList& list);

}  // namespace tessik
