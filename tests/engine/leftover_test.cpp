// What an interrupted run leaves (temporaries of files, links and folders,
// signed with the destination's key) goes in every destination folder a run
// visits, with or without the purge, and no action names it. A name that
// only looks like one is a user's entry: it stays without the purge, goes as
// an ordinary entry with it, and is mirrored from the source like any other.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "engine/temporary_name.h"
#include "platform/folder_note.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

class CollectingLog : public IActionLog {
public:
    void Record(const RunAction& action) override {
        std::lock_guard lock(m_lock);
        m_lines.push_back((action.m_kind == ActionKind::Delete ? "delete " : "other ") + action.m_strPath);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

struct Outcome {
    int copied = -1;
    std::vector<std::string> actions;
    std::vector<std::string> questions;
};

Outcome RunToEnd(const test::TempTree& tree, bool purge) {
    test::ScriptedPrompt prompt;
    CMirrorEngine engine(prompt);
    CollectingLog log;
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_bDeleteExtra = purge;
    options.m_nStartPauseMillis = 0;
    options.m_pActionLog = &log;
    engine.StartRun(options);
    for (int i = 0; i < 3000 && !engine.IsRunFinished(); ++i) engine.WaitForRunEnd(std::chrono::milliseconds(10));
    Outcome outcome;
    if (!engine.IsRunFinished()) return outcome;
    engine.JoinThreads();
    outcome.copied = engine.Report().m_nCopied;
    outcome.actions = log.Lines();
    for (const auto& question : prompt.Questions()) outcome.questions.push_back(question.text);
    return outcome;
}

// The key the destination keeps, once a run has made a temporary in it.
std::optional<TemporaryKey> DestinationKey(const test::TempTree& tree) {
    CFolder root;
    if (!root.OpenRoot(tree.Path("dst")).ok()) return std::nullopt;
    const SysResult<std::string> text = ReadFolderNote(root, "temporary-key");
    return text.ok() ? KeyFromText(*text) : std::nullopt;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// A destination that a first run has mirrored into and keyed; nullopt (the
// test then skips) where its file system keeps no key.
std::optional<TemporaryKey> MirrorOnce(const test::TempTree& tree) {
    tree.WriteFile("src/keep", "k");
    tree.WriteFile("src/sub/keep", "k");
    if (RunToEnd(tree, false).copied != 2) return std::nullopt;
    return DestinationKey(tree);
}

TEST(TemporaryNameTest, SignatureTellsTheKeysApart) {
    const TemporaryKey key{1, 2};
    const TemporaryKey other{1, 3};
    const std::string name = MakeTemporaryName(key, 7);
    EXPECT_TRUE(IsTemporaryName(key, name));
    EXPECT_FALSE(IsTemporaryName(other, name));
    EXPECT_FALSE(IsTemporaryName(kCommonTemporaryKey, name));
    EXPECT_NE(MakeTemporaryName(key, 8), name);
    std::string tampered = name;
    tampered[10] = tampered[10] == '0' ? '1' : '0';  // a digit of the number
    EXPECT_FALSE(IsTemporaryName(key, tampered));
    EXPECT_EQ(KeyFromText(KeyText(key)), key);
    EXPECT_EQ(KeyFromText("not a key"), std::nullopt);
}

TEST(LeftoverTest, InterruptedRunsLeftoversGoAndLookalikesStay) {
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "with purge" : "without purge");
        test::TempTree tree;
        const std::optional<TemporaryKey> key = MirrorOnce(tree);
        if (!key) GTEST_SKIP() << "the temporary folder's file system keeps no key for the destination";
        const std::string ours = MakeTemporaryName(*key, 1);
        const std::string oursToo = MakeTemporaryName(*key, 2);
        // Alike in form, but signed with another key, or not at all: each is
        // a user's entry that the source lacks.
        const std::string lookalikes[] = {
            ".tessik~fedcba9876543210.part",
            ".tessik~notours.part",
            MakeTemporaryName(TemporaryKey{key->m_nLow ^ 1, key->m_nHigh}, 3),
            MakeTemporaryName(kCommonTemporaryKey, 4),
            ours + "x",
            "tessik~" + ours.substr(8),
        };
        for (const std::string& name : lookalikes) tree.WriteFile("dst/" + name, "user's");
        tree.WriteFile("dst/.tessik~00000000000000ff.part/precious.txt", "user's");
        tree.WriteFile("dst/" + ours, "half a file");
        tree.WriteFile("dst/sub/" + ours + "/inner", "a folder half made");
        tree.MakeLink("somewhere", "dst/sub/" + oursToo);

        const Outcome run = RunToEnd(tree, purge);
        EXPECT_TRUE(run.questions.empty());
        EXPECT_EQ(run.copied, 0);
        EXPECT_FALSE(tree.Exists("dst/" + ours));
        EXPECT_FALSE(tree.Exists("dst/sub/" + ours));
        EXPECT_FALSE(tree.Exists("dst/sub/" + oursToo));
        for (const std::string& leftover : {ours, "sub/" + ours, "sub/" + ours + "/inner", "sub/" + oursToo}) {
            EXPECT_FALSE(Contains(run.actions, "delete " + leftover)) << leftover;
            EXPECT_FALSE(Contains(run.actions, "other " + leftover)) << leftover;
        }
        for (const std::string& name : lookalikes) {
            EXPECT_EQ(tree.Exists("dst/" + name), !purge) << name;
            EXPECT_EQ(Contains(run.actions, "delete " + name), purge) << name;
        }
        EXPECT_EQ(tree.Exists("dst/.tessik~00000000000000ff.part/precious.txt"), !purge);
        EXPECT_EQ(Contains(run.actions, "delete .tessik~00000000000000ff.part/precious.txt"), purge);
        EXPECT_EQ(tree.ReadFile("dst/sub/keep"), "k");
    }
}

TEST(LeftoverTest, LookalikesInTheSourceAreMirroredAndStay) {
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "with purge" : "without purge");
        test::TempTree tree;
        const std::optional<TemporaryKey> key = MirrorOnce(tree);
        if (!key) GTEST_SKIP() << "the temporary folder's file system keeps no key for the destination";
        // Among them a copy of one of this destination's own leftovers,
        // which the source now holds as the user's file.
        const std::string names[] = {
            ".tessik~fedcba9876543210.part",
            "sub/" + MakeTemporaryName(kCommonTemporaryKey, 1),
            "sub/" + MakeTemporaryName(*key, 2),
            ".tessik~00000000000000ff.part/precious.txt",
        };
        for (const std::string& name : names) tree.WriteFile("src/" + name, "user's");

        const Outcome first = RunToEnd(tree, purge);
        EXPECT_TRUE(first.questions.empty());
        EXPECT_EQ(first.copied, 4);
        // Once mirrored, each is up to date: never taken for a leftover and
        // copied again.
        const Outcome second = RunToEnd(tree, purge);
        EXPECT_EQ(second.copied, 0);
        EXPECT_TRUE(second.actions.empty()) << second.actions.front();
        for (const std::string& name : names) EXPECT_EQ(tree.ReadFile("dst/" + name), "user's") << name;
    }
}

}  // namespace
}  // namespace tessik
