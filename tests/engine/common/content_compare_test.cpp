// The content comparison of two open files and the digest of a copy: equal
// and unequal content at the edges of a chunk, files of other lengths, a
// stop between chunks, and a digest that tells holes from data the same.
#include <gtest/gtest.h>

#include <string>

#include "engine/content_compare.h"
#include "engine/content_digest.h"
#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/folder.h"

namespace tessik {
namespace {

// Writes pairs of contents to a temporary tree, opens them as the engine does and puts them
// through CompareContent, then feeds CDigestStream from memory. The comparison tests each build an
// OpenPair, compare, and check the verdict. Two of them also hang counting lambdas on ContentHooks
// to see how far the reading went. Lengths come from kContentChunk, so the edge cases move along
// when the chunk size changes.
struct Pair {
    const char* name;
    std::string first;
    std::string second;
    ContentVerdict verdict;
};

// Two files with the given content, open through their folder's handle as
// the engine opens them.
struct OpenPair {
    // Both files are written before the folder is opened, and each is then opened by name below
    // that handle. A failed open is recorded by EXPECT but does not end the constructor.
    OpenPair(const std::string& a, const std::string& b) {
        tree.WriteFile("a", a);
        tree.WriteFile("b", b);
        EXPECT_TRUE(folder.OpenRoot(tree.Root()).ok());
        EXPECT_TRUE(first.OpenRead(folder, "a").ok());
        EXPECT_TRUE(second.OpenRead(folder, "b").ok());
    }
    // Declared first and so destroyed last: the files and the folder handle go before the tree
    // they lie in.
    test::TempTree tree;
    CFolder folder;
    CFile first;
    CFile second;
};

TEST(ContentCompareTest, TellsSameFromDiffering) {
    const std::string chunk(kContentChunk, 'x');
    std::string lastByte = chunk + chunk;
    lastByte.back() = 'y';
    std::string secondChunkFirst = chunk + chunk;
    // Index kContentChunk is the first byte past the first chunk, so the whole first chunk
    // compares equal.
    secondChunkFirst[kContentChunk] = 'y';
    const Pair pairs[] = {
        {"both_empty", "", "", ContentVerdict::Same},
        {"small_same", "hello", "hello", ContentVerdict::Same},
        {"small_differs", "hello", "hellp", ContentVerdict::Differs},
        {"exactly_one_chunk_same", chunk, chunk, ContentVerdict::Same},
        {"two_chunks_same", chunk + chunk + "z", chunk + chunk + "z", ContentVerdict::Same},
        {"last_byte_of_second_chunk", chunk + chunk, lastByte, ContentVerdict::Differs},
        {"first_byte_of_second_chunk", chunk + chunk, secondChunkFirst, ContentVerdict::Differs},
        {"other_length", "hello", "hello!", ContentVerdict::Differs},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        OpenPair files(pair.first, pair.second);
        const ContentComparison result = CompareContent(files.first, files.second);
        EXPECT_EQ(result.m_verdict, pair.verdict);
    }
}

TEST(ContentCompareTest, StopTakesEffectBetweenChunks) {
    const std::string content(3 * kContentChunk, 'q');
    OpenPair files(content, content);
    std::uint64_t told = 0;
    int asked = 0;
    ContentHooks hooks;
    hooks.stopRequested = [&] { return ++asked > 1; };  // a stop comes after the first chunk
    hooks.chunkRead = [&](std::uint64_t bytes) { told += bytes; };
    const ContentComparison result = CompareContent(files.first, files.second, hooks);
    EXPECT_EQ(result.m_verdict, ContentVerdict::Stopped);
    // The first question answers 1 > 1, false, and the second 2 > 1, true, so one chunk of the
    // three is read and told.
    EXPECT_EQ(told, kContentChunk);
    EXPECT_EQ(result.m_nRead, kContentChunk);
}

TEST(ContentCompareTest, TellsEveryChunkRead) {
    const std::string content(2 * kContentChunk + 10, 'q');
    OpenPair files(content, content);
    std::uint64_t told = 0;
    ContentHooks hooks;
    hooks.chunkRead = [&](std::uint64_t bytes) { told += bytes; };
    EXPECT_EQ(CompareContent(files.first, files.second, hooks).m_verdict, ContentVerdict::Same);
    // The sum is the length of one file, not of both, and takes in the short last chunk of 10
    // bytes.
    EXPECT_EQ(told, content.size());
}

TEST(ContentDigestTest, ZerosAndDataOfTheSameBytesAgree) {
    const std::string zeros(10'000, '\0');
    CDigestStream asData;
    asData.Add("ab", 2);
    asData.Add(zeros.data(), zeros.size());
    CDigestStream asHole;
    // The same two bytes in two calls: how the data is split must not show in the digest.
    asHole.Add("a", 1);
    asHole.Add("b", 1);
    asHole.AddZeros(zeros.size());
    EXPECT_EQ(asData.Digest(), asHole.Digest());

    CDigestStream other;
    other.Add("ab", 2);
    // 2 + 9'999 + 1 bytes make the same 10'002 as the other streams, so only the last byte can
    // tell them apart.
    other.AddZeros(zeros.size() - 1);
    other.Add("\x01", 1);
    EXPECT_NE(other.Digest(), asData.Digest());
    EXPECT_NE(CDigestStream().Digest(), asData.Digest());
}

}  // namespace
}  // namespace tessik
