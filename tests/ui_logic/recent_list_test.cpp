// Move-to-front of the recent lists with the worked example, under both
// comparisons, and the lists' round trip through a store.
#include <gtest/gtest.h>

#include <map>

#include "ui_logic/recent_list.h"

namespace tessik {
namespace {

// Checks that MoveToFront puts a chosen path first, shifts down the entries that stood before its
// old place, and drops the last entry of a full list when the path is new. ListOf builds the
// fixed-size lists and leaves the slots after its entries empty; each move case picks one of two
// path comparisons. The round trip writes a list through a map-backed store and reads it back,
// section by section.
RecentList ListOf(std::initializer_list<const char*> entries) {
    RecentList list;
    int i = 0;
    for (const char* e : entries) list[i++] = e;
    return list;
}

const RecentList kAtoJ = ListOf({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});

// ASCII letters fold, as the Windows comparison does for them.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Bytes outside A to Z come back unchanged, so the non-ASCII part of a UTF-8 path must match
    // byte for byte.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Lengths are compared first because the loop below indexes b by the size of a.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

struct MoveCase {
    const char* name;
    RecentList before;
    const char* path;
    bool ignoreCase;
    RecentList after;
};

TEST(RecentList, MoveToFront) {
    const MoveCase cases[] = {
        {"new path: J drops out", kAtoJ, "K", true, ListOf({"K", "A", "B", "C", "D", "E", "F", "G", "H", "I"})},
        {"D in other case, ignoring case", kAtoJ, "d", true, ListOf({"d", "A", "B", "C", "E", "F", "G", "H", "I", "J"})},
        {"D in other case, exact: another folder", kAtoJ, "d", false,
         ListOf({"d", "A", "B", "C", "D", "E", "F", "G", "H", "I"})},
        {"already first", kAtoJ, "A", true, kAtoJ},
        {"index 8", kAtoJ, "I", true, ListOf({"I", "A", "B", "C", "D", "E", "F", "G", "H", "J"})},
        {"index 9", kAtoJ, "J", false, ListOf({"J", "A", "B", "C", "D", "E", "F", "G", "H", "I"})},
        {"into an empty list", {}, "C:\\src", true, ListOf({"C:\\src"})},
        {"an empty slot moves along", ListOf({"A", "", "C"}), "X", true, ListOf({"X", "A", "", "C"})},
        {"trailing separator is another folder", ListOf({"C:\\data"}), "C:\\data\\", true,
         ListOf({"C:\\data\\", "C:\\data"})},
        {"first match only", ListOf({"a", "B", "A"}), "A", true, ListOf({"A", "B", "A"})},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecentList list = c.before;
        MoveToFront(list, c.path, c.ignoreCase ? SamePathFn(SameIgnoringAsciiCase) : SamePathFn(SamePathExact));
        EXPECT_EQ(list, c.after);
    }
}

TEST(RecentList, ElevenFoldersKeepTheLastTen) {
    RecentList list;
    // After ten moves /f1 stands at index 9; the eleventh pushes it out and leaves /f2 there.
    for (int n = 1; n <= 11; ++n) MoveToFront(list, "/f" + std::to_string(n), SamePathExact);
    EXPECT_EQ(list[0], "/f11");
    EXPECT_EQ(list[9], "/f2");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/f1"), 0);
}

class MapStore : public IRecentStore {
public:
    std::string Read(const char* section, int index) override {
        auto it = m_values.find({section, index});
        return it == m_values.end() ? std::string() : it->second;
    }
    void Write(const char* section, int index, const std::string& value) override {
        // Empty values are stored as well, so the size of the map tells how many slots were
        // written.
        m_values[{section, index}] = value;
    }
    std::map<std::pair<std::string, int>, std::string> m_values;
};

TEST(RecentList, StoreRoundTripWritesEveryEntry) {
    MapStore store;
    // Slot 3 is empty in the list written below. If the writer skipped empty slots, this old value
    // would come back at the next read.
    store.m_values[{kSourceSection, 3}] = "left over";
    const RecentList list = ListOf({"/a", "", "/c"});
    WriteRecentList(store, kSourceSection, list);
    EXPECT_EQ(store.m_values.size(), std::size_t(kRecentCount));
    EXPECT_EQ(store.Read(kSourceSection, 3), "");
    EXPECT_EQ(ReadRecentList(store, kSourceSection), list);
    EXPECT_EQ(ReadRecentList(store, kDestSection), RecentList{});
}

}  // namespace
}  // namespace tessik
