// Sparse files on Windows: a file marked sparse is copied by its allocated
// ranges, the copy marked sparse with the same holes and the whole length;
// every byte arrives whether or not the system keeps the holes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/support/temp_tree.h"
#include "platform/file.h"
#include "win32/win32_fixture.h"

namespace tessik {
namespace {

constexpr std::uint32_t kAttrSparse = 0x200;  // FILE_ATTRIBUTE_SPARSE_FILE
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::size_t kChunk = 1u << 20;  // smaller than the holes and the data regions

struct Region {
    std::uint64_t at;
    std::size_t size;
};

struct Case {
    const char* what;
    bool sparse;  // made as a sparse file (holes wherever no region is)
    std::uint64_t length;
    std::vector<Region> data;
};

const Case kCases[] = {
    {"data, a hole, data, then a hole to the end", true, 12 * kMiB, {{0, 300'000}, {5 * kMiB + 12'345, 2 * kMiB}}},
    {"only a hole", true, 5 * kMiB, {}},
    {"a hole, then data to the end", true, 6 * kMiB, {{6 * kMiB - 5000, 5000}}},
    {"marked sparse without a hole", true, 3 * kMiB + 7, {{0, 3 * kMiB + 7}}},
    {"no holes", false, 3 * kMiB + 7, {{0, 3 * kMiB + 7}}},
};

bool HasHoles(const Case& c) {
    std::uint64_t data = 0;
    for (const Region& r : c.data) data += r.size;
    return c.sparse && data < c.length;
}

std::string Pattern(std::size_t size, std::uint64_t seed) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(((i * 131 + i / 4093 + seed) & 0xFF) | 1);
    return data;
}

// Makes the case's source, "src" in `tree`, and returns the content it must have.
std::string MakeSource(const test::TempTree& tree, const Case& c) {
    std::string expected(c.length, '\0');
    if (c.sparse) {
        tree.WriteSparseFile("src", c.length);
    } else {
        tree.WriteFile("src", "");
    }
    for (const Region& r : c.data) {
        const std::string bytes = Pattern(r.size, r.at);
        test::WriteAt(tree.Path("src"), r.at, bytes);
        expected.replace(r.at, r.size, bytes);
    }
    return expected;
}

// Copies "src" to a new "dst" chunk by chunk, as the engine does; the
// chunks' sizes.
std::vector<std::size_t> CopyToDest(const test::TempTree& tree) {
    CFile source;
    CFile dest;
    EXPECT_TRUE(source.OpenRead(tree.Path("src")));
    EXPECT_TRUE(dest.OpenCreate(tree.Path("dst")));
    std::vector<char> buffer(kChunk);
    std::vector<std::size_t> chunks;
    for (std::size_t n; (n = source.CopyChunkTo(dest, buffer.data(), buffer.size())) > 0;) chunks.push_back(n);
    EXPECT_EQ(source.CopyChunkTo(dest, buffer.data(), buffer.size()), 0u);
    source.Close();
    dest.Close();
    return chunks;
}

// Runs on every system, Wine included: each byte where it was, the whole
// length, and chunks no larger than asked (a stop takes effect between them)
// that add up to the length, holes counted.
TEST(WindowsSparse, CopiesKeepEveryByte) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        const std::string expected = MakeSource(tree, c);
        ASSERT_TRUE(tree.ReadFile("src") == expected);
        const auto chunks = CopyToDest(tree);
        std::uint64_t total = 0;
        for (std::size_t n : chunks) {
            EXPECT_LE(n, kChunk);
            total += n;
        }
        EXPECT_EQ(total, c.length);
        EXPECT_TRUE(tree.ReadFile("dst") == expected) << "the copy's content differs";
        if (!c.sparse) {
            EXPECT_EQ(test::AttributeWordOf(tree.Path("dst")) & kAttrSparse, 0u) << "a plain file stays plain";
        }
    }
}

// Where the system keeps sparse files: the copy is marked sparse and takes
// no more of the disk than the source; a file without holes stays a plain one.
TEST(WindowsSparse, CopiesKeepTheHoles) {
    {
        test::TempTree probe;
        probe.WriteSparseFile("f", kMiB);
        if ((test::AttributeWordOf(probe.Path("f")) & kAttrSparse) == 0) {
            if (test::RunningUnderWine())
                GTEST_SKIP() << "Wine keeps no sparse files: FSCTL_SET_SPARSE succeeds but sets no "
                                "FILE_ATTRIBUTE_SPARSE_FILE, and FSCTL_QUERY_ALLOCATED_RANGES fails with "
                                "ERROR_NOT_SUPPORTED, so a copy is written in full";
            GTEST_SKIP() << "this file system keeps no sparse files";
        }
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        const std::string expected = MakeSource(tree, c);
        const std::uint64_t sourceBytes = test::AllocatedBytes(tree.Path("src"));
        CopyToDest(tree);
        EXPECT_TRUE(tree.ReadFile("dst") == expected) << "the copy's content differs";
        const std::uint64_t copyBytes = test::AllocatedBytes(tree.Path("dst"));
        const bool marked = (test::AttributeWordOf(tree.Path("dst")) & kAttrSparse) != 0;
        if (HasHoles(c)) {
            EXPECT_TRUE(marked);
            EXPECT_LE(copyBytes, sourceBytes) << "the holes were filled";
            EXPECT_LT(copyBytes, c.length);
        } else if (!c.sparse) {
            EXPECT_FALSE(marked) << "a file without holes is copied as a plain one";
        }
    }
}

}  // namespace
}  // namespace tessik
