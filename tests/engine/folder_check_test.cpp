// The judgement of a folder pair before a run, on real temporary trees:
// what each front end refuses, with which words, and what it lets through.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/folder_check.h"
#include "support/as_nobody.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::TempTree;

// A tree with one of everything a folder argument can meet.
class FolderCheckTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts from this same layout and
    // can change it without affecting the others.
    FolderCheckTest() {
        m_tree.WriteFile("src/file", "data");
        m_tree.MakeDir("dst");
        m_tree.MakeDir("src/inner");
        // The target must stay absent: the rows that use this link depend on it, and the pair test
        // ends by checking that nothing made it.
        m_tree.MakeLink("nowhere", "dangling");
        m_tree.MakeLink("src", "link-to-src");
        m_tree.MakeLink("src/file", "link-to-file");
        // Both parts of this target are missing, so "no-such" also serves as the absent parent of
        // "no-such/dst".
        m_tree.MakeLink("no-such/dir", "dangling-parent");
    }
    std::string P(const std::string& relative) const { return relative.empty() ? "" : m_tree.Path(relative); }

    TempTree m_tree;
};

TEST_F(FolderCheckTest, WhatStandsAtAPath) {
    struct Case {
        const char* path;
        FolderState state;
    };
    const Case kCases[] = {
        {"src", FolderState::Folder},
        {"link-to-src", FolderState::Folder},
        {"missing", FolderState::Missing},
        {"dangling", FolderState::DanglingLink},
        {"src/file", FolderState::NotFolder},
        {"link-to-file", FolderState::NotFolder},
        {"src/file/below", FolderState::NotFolder},  // a path through a file
        {"missing/below", FolderState::Missing},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LookAtFolder(P(c.path)), c.state);
    }
    // The name alone breaks the limit here: 300 bytes, where Linux file systems commonly stop at
    // 255.
    EXPECT_EQ(LookAtFolder(m_tree.Path(std::string(300, 'n'))), FolderState::TooLong);
    // Here the whole path is too long, 5001 bytes against a PATH_MAX of 4096, although the
    // repeated slashes would resolve to plain "/x".
    EXPECT_EQ(LookAtFolder(std::string(5000, '/') + "x"), FolderState::TooLong);
}

TEST_F(FolderCheckTest, PairsThatAreRefusedAndPairsThatPass) {
    const std::string longName(300, 'd');  // longer than any name the system takes
    // Each round adds 11 characters that lead into "inner" and back out, so the path still
    // resolves to "src" and only its length is left to refuse. This needs "src/inner" to exist.
    std::string longPath = m_tree.Path("src");
    while (longPath.size() < 5000) longPath += "/./inner/..";
    struct Case {
        const char* name;
        std::string source, dest;
        std::string message;  // a piece of the refusal; empty when the pair passes
    };
    // Rows whose piece includes a path also check that the refusal names the right folder. In the
    // row for a destination inside the source, "new" does not exist yet, so the nesting has to be
    // noticed before the folder is there.
    const Case kCases[] = {
        {"two folders", P("src"), P("dst"), ""},
        {"a missing destination in a folder", P("src"), P("new"), ""},
        {"a source given as a link to a folder", P("link-to-src"), P("dst"), ""},
        {"missing source", P("missing"), P("dst"), "source folder " + P("missing") + " does not exist"},
        {"source a dangling link", P("dangling"), P("dst"), "does not exist"},
        {"source a file", P("src/file"), P("dst"), "source " + P("src/file") + " is not a folder"},
        {"source a link to a file", P("link-to-file"), P("dst"), "is not a folder"},
        {"destination a file", P("src"), P("src/file"), "destination " + P("src/file") + " is not a folder"},
        {"destination a dangling link", P("src"), P("dangling"), "is a link that points nowhere"},
        {"destination's parent missing", P("src"), P("no-such/dst"),
         "its parent folder " + P("no-such") + " does not exist"},
        {"destination's parent a file", P("src"), P("src/file/dst"), "is not a folder"},
        {"destination's parent a dangling link", P("src"), P("dangling-parent/dst"), "parent folder"},
        {"source path too long", longPath, P("dst"), "too long"},
        {"destination name too long", P("src"), P(longName), "too long"},
        {"same folder", P("src"), P("src"), "the same folder"},
        {"same through a link", P("src"), P("link-to-src"), "the same folder"},
        {"destination inside the source", P("src"), P("src/inner/new"), "lies inside the source"},
        {"source inside the destination", P("src/inner"), P("src"), "lies inside the destination"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string why = CheckFolderPair(c.source, c.dest);
        // Passing pairs need a branch of their own: find("") succeeds at position 0 of any text,
        // so an unexpected refusal would go unnoticed below.
        if (c.message.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.message), std::string::npos) << why;
        }
    }
    // Judging a pair must create nothing, neither the missing destination that passed nor the
    // target of the dangling link.
    EXPECT_FALSE(m_tree.Exists("new"));
    EXPECT_FALSE(m_tree.Exists("nowhere"));
}

// A folder that exists but cannot be looked at is the run's to report: the
// check lets it through rather than call it missing.
TEST_F(FolderCheckTest, FolderThatCannotBeLookedAtIsLetThrough) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << test::kNeedsRoot;
    m_tree.MakeDir("locked/src", 0755);
    m_tree.MakeDir("open", 0777);
    // Without search permission on "locked", another user cannot look up "src" inside it, even
    // though "src" itself has mode 0755.
    ASSERT_EQ(::chmod(m_tree.Path("locked").c_str(), 0700), 0);
    const std::string source = m_tree.Path("locked/src");
    const std::string dest = m_tree.Path("open/dst");
    const std::string report = test::AsNobody([&]() -> std::string {
        // Confirms first that the lookup really is blocked; otherwise an accepted pair would prove
        // nothing about folders that cannot be looked at.
        if (LookAtFolder(source) != FolderState::Unknown) return "the locked folder was judged";
        const std::string why = CheckFolderPair(source, dest);
        return why.empty() ? "" : "refused: " + why;
    });
    EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace tessik
