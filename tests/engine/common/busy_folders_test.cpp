// What a plan tells the run about the folders it found work in: each noted
// folder brings every folder above it along, a plan that found too many
// keeps none, and a plan that did not look at every destination folder
// claims to know nothing.
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/plan_promise.h"

namespace tessik {
namespace {

using Folders = std::unordered_set<std::string>;

TEST(BusyFoldersTest, ANotedFolderBringsItsAncestors) {
    struct Case {
        const char* what;
        std::vector<std::string> noted;
        Folders busy;
    };
    const Case cases[] = {
        {"nothing noted", {}, {}},
        {"the source itself", {"."}, {"."}},
        {"a folder at the top", {"a"}, {".", "a"}},
        {"a deep folder", {"a/b/c"}, {".", "a", "a/b", "a/b/c"}},
        {"two branches", {"a/b", "c/d"}, {".", "a", "a/b", "c", "c/d"}},
        {"a folder below one noted before", {"a", "a/b"}, {".", "a", "a/b"}},
        {"a folder above one noted before", {"a/b", "a"}, {".", "a", "a/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanPromiseBuilder builder;
        for (const std::string& folder : c.noted) builder.NoteBusyFolder(folder, '/');
        const PlanPromise promise = builder.Take(0, true);
        EXPECT_TRUE(promise.m_bKnowsBusyFolders);
        EXPECT_EQ(promise.m_busyFolders, c.busy);
        for (const std::string& folder : c.busy) EXPECT_FALSE(promise.FoundIdle(folder)) << folder;
        EXPECT_TRUE(promise.FoundIdle("elsewhere"));
    }
}

TEST(BusyFoldersTest, WhatThePromiseCannotTellIsNeverTakenForIdle) {
    {
        SCOPED_TRACE("a plan that did not look at every destination folder");
        PlanPromiseBuilder builder;
        builder.NoteBusyFolder("a", '/');
        const PlanPromise promise = builder.Take(0, false);
        EXPECT_FALSE(promise.m_bKnowsBusyFolders);
        EXPECT_FALSE(promise.FoundIdle("b"));
    }
    {
        SCOPED_TRACE("more busy folders than the promise keeps");
        PlanPromiseBuilder builder;
        for (std::size_t i = 0; i <= PlanPromise::kMostBusyFolders; ++i) builder.NoteBusyFolder("f" + std::to_string(i), '/');
        const PlanPromise promise = builder.Take(0, true);
        EXPECT_FALSE(promise.m_bKnowsBusyFolders);
        EXPECT_TRUE(promise.m_busyFolders.empty());
        EXPECT_FALSE(promise.FoundIdle("g"));
        // The next plan starts afresh.
        builder.NoteBusyFolder("a", '/');
        const PlanPromise next = builder.Take(0, true);
        EXPECT_TRUE(next.m_bKnowsBusyFolders);
        EXPECT_EQ(next.m_busyFolders, (Folders{".", "a"}));
    }
    {
        SCOPED_TRACE("a promise made by hand");
        const PlanPromise promise;
        EXPECT_FALSE(promise.FoundIdle("a"));
    }
}

}  // namespace
}  // namespace tessik
