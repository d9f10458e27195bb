#pragma once
// The ten most recent folders of one role (source or destination), index 0
// the newest, an empty string an empty slot, and their per-user store.
#include <QString>
#include <array>

class QComboBox;
class QSettings;

namespace tessik {

inline constexpr int kRecentCount = 10;
using RecentList = std::array<QString, kRecentCount>;

inline constexpr char kSourceSection[] = "SrcMRU";
inline constexpr char kDestSection[] = "DisMRU";

// Paths compare exactly: on Linux "/data/Foto" and "/data/foto" are two
// folders, and one must not take the other's place in the list.
bool SameRecentPath(const QString& a, const QString& b);

// Moves `path` to the front: a listed entry (first match) is taken out and
// the entries before it move down one place; an unlisted path pushes every
// entry down and the oldest drops out. The front takes `path`'s spelling.
void MoveToFront(RecentList& list, const QString& path);

// Reads entries "0" to "9" of `section`; a missing entry reads as empty.
RecentList ReadRecentList(QSettings& store, const QString& section);
// Writes all ten entries of `section`, empty slots as empty strings.
void WriteRecentList(QSettings& store, const QString& section, const RecentList& list);

// Fills `combo`'s list with the non-empty entries, newest at the top, by
// inserting each at index 0 from the oldest on. Leaves the field alone.
void InsertRecentItems(QComboBox& combo, const RecentList& list);

}  // namespace tessik
