// The pairing of a plan's deletions with its copies, from lists alone.
#include "engine/move_pairs.h"

#include <ostream>
#include <gtest/gtest.h>

namespace tessik {
namespace {

// Gives PairMoves two flat lists, what a plan deletes and what it creates, and checks which
// entries come back joined as moves. Small builders make the candidates, a table row holds both
// lists with the pairs expected, and one parameterised test turns the result into text and
// compares it. Paths are plain strings and no disk is read. File's default size and time are the
// same for each call, so rows that leave them out differ by path alone.
MoveCandidate File(std::string path, std::uint64_t size = 100, TimeValue time = 1000) {
    return {std::move(path), CandidateKind::File, size, time, {}};
}
// Size and time stay 0, so only its path and what lies under it can tell one folder from another.
MoveCandidate Folder(std::string path) { return {std::move(path), CandidateKind::Folder, 0, 0, {}}; }
// Stands for what is neither file nor folder; one inside a folder is enough to keep that folder
// from moving whole.
MoveCandidate Link(std::string path) { return {std::move(path), CandidateKind::Other, 0, 0, {}}; }

struct PairCase {
    const char* m_name;
    std::vector<MoveCandidate> m_deleted;
    std::vector<MoveCandidate> m_created;
    // Each pair as "from>to", entries after a colon.
    std::vector<std::string> m_pairs;
};

// Names the row in the test's name, the same in every build.
void PrintTo(const PairCase& row, std::ostream* os) { *os << row.m_name; }

// The count takes in the folder itself: photos, photos/raw and the three files under them give
// "photos>pictures:5", a lone file gives 1.
std::string Text(const MovePair& pair) {
    return pair.m_from.m_strPath + ">" + pair.m_strTo + ":" + std::to_string(pair.m_nEntries);
}

class PairMovesTest : public testing::TestWithParam<PairCase> {};

TEST_P(PairMovesTest, PairsAsExpected) {
    const PairCase& row = GetParam();
    std::vector<std::string> got;
    for (const MovePair& pair : PairMoves(row.m_deleted, row.m_created, '/')) got.push_back(Text(pair));
    // Compares whole vectors, so the order of the pairs counts too, and an empty m_pairs demands
    // that nothing was paired.
    EXPECT_EQ(got, row.m_pairs);
}

// The last row shows an inner folder claimed early: x with its file a matches n/e, which uses up
// both of those entries, so y, whose y/e/a would have matched n/e/a, finds nothing left to pair
// with.
const PairCase kCases[] = {
    {"RenamedFolderMovesWhole",
     {Folder("photos"), File("photos/a.jpg", 5), File("photos/b.jpg", 6), Folder("photos/raw"),
      File("photos/raw/c.nef", 7)},
     {Folder("pictures"), File("pictures/a.jpg", 5), File("pictures/b.jpg", 6), Folder("pictures/raw"),
      File("pictures/raw/c.nef", 7)},
     {"photos>pictures:5"}},
    {"FolderMovedIntoAnotherKeepsItsName",
     {Folder("trip"), File("trip/a.jpg")},
     {Folder("2024"), Folder("2024/trip"), File("2024/trip/a.jpg"), File("2024/notes.txt", 3)},
     {"trip>2024/trip:2"}},
    {"FolderWithAnExtraNewFileMovesFileByFile",
     {Folder("old"), File("old/a"), File("old/b", 200)},
     {Folder("new"), File("new/a"), File("new/b", 200), File("new/c", 300)},
     {"old/a>new/a:1", "old/b>new/b:1"}},
    {"FolderMissingAFileMovesFileByFile",
     {Folder("old"), File("old/a"), File("old/b", 200)},
     {Folder("new"), File("new/a")},
     {"old/a>new/a:1"}},
    {"FolderWithALinkNeverMovesWhole",
     {Folder("old"), File("old/a"), Link("old/l")},
     {Folder("new"), File("new/a"), Link("new/l")},
     {"old/a>new/a:1"}},
    {"EmptyFoldersNeverPair", {Folder("old"), Folder("old/sub")}, {Folder("new"), Folder("new/sub")}, {}},
    {"FileMovedToAnotherFolder", {File("a/report.pdf", 9, 77)}, {File("b/c/report.pdf", 9, 77)},
     {"a/report.pdf>b/c/report.pdf:1"}},
    {"CaseOnlyRename", {File("docs/Readme.TXT")}, {File("docs/readme.txt")}, {"docs/Readme.TXT>docs/readme.txt:1"}},
    {"CaseOnlyFolderRename", {Folder("Photos"), File("Photos/a")}, {Folder("photos"), File("photos/a")},
     {"Photos>photos:2"}},
    {"OtherSizeNeverPairs", {File("a/x", 100)}, {File("b/x", 101)}, {}},
    {"OtherTimeNeverPairs", {File("a/x", 100, 5)}, {File("b/x", 100, 6)}, {}},
    {"OtherNameNeverPairs", {File("a/x")}, {File("a/y")}, {}},
    {"ExactNameWinsOverCaseOnly", {File("a/x"), File("b/X")}, {File("c/X")}, {"b/X>c/X:1"}},
    {"EachSideUsedOnce", {File("a/x"), File("b/x")}, {File("c/x")}, {"a/x>c/x:1"}},
    {"LinksNeverPairOnTheirOwn", {Link("a/l")}, {Link("b/l")}, {}},
    {"InnerFolderTakenFirstKeepsOuterFromPairing",
     {Folder("x"), File("x/a"), Folder("y"), Folder("y/e"), File("y/e/a")},
     {Folder("n"), Folder("n/e"), File("n/e/a")},
     {"x>n/e:2"}},
};

// gtest accepts only letters, digits and underscores here and no name twice, so a new row's m_name
// must keep to that.
INSTANTIATE_TEST_SUITE_P(Rows, PairMovesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PairCase>& info) { return info.param.m_name; });

}  // namespace
}  // namespace tessik
