/*
 * Keeps a fixed-size list ordered from newest to oldest and copies it slot by slot between memory
 * and a store. Reordering changes memory alone, so it lasts only once the list is written back.
 */
#include "recent_list.h"

namespace tessik {

bool SamePathExact(std::string_view a, std::string_view b) { return a == b; }

void MoveToFront(RecentList& list, const std::string& path, const SamePathFn& same) {
    int found = kRecentCount - 1;  // unlisted: the oldest entry makes room
    for (int i = 0; i < kRecentCount; ++i) {
        if (same(list[i], path)) {
            found = i;
            break;
        }
    }
    // Runs downwards so that each entry is moved on before its slot is overwritten: with found =
    // 3, slots 2, 1, 0 go to 3, 2, 1; with found = 0 nothing shifts.
    for (int i = found; i > 0; --i) list[i] = std::move(list[i - 1]);
    list[0] = path;
}

RecentList ReadRecentList(IRecentStore& store, const char* section) {
    RecentList list;
    for (int n = 0; n < kRecentCount; ++n) list[n] = store.Read(section, n);
    return list;
}

void WriteRecentList(IRecentStore& store, const char* section, const RecentList& list) {
    for (int n = 0; n < kRecentCount; ++n) store.Write(section, n, list[n]);
}

}  // namespace tessik
