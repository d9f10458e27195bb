// Sparse files on Windows: a file marked sparse is copied by its allocated
// ranges, the copy marked sparse with the same holes and the whole length;
// every byte arrives whether or not the system keeps the holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/win32/windows_api.h"
// After windows.h, whose types it uses.
#include <winioctl.h>
#include "win32/win32_fixture.h"

namespace {

struct Region {
    std::uint64_t at;
    std::size_t size;
};

// The calls that tell a file's holes are interposed (through the import
// pointers that the file object calls by), so that a test can make the
// system call a file sparse and tell its allocated ranges as NTFS does, or
// refuse either control. The files stay real: the ranges told are where the
// test wrote, and Wine leaves what is skipped as holes of its Unix files.
// Everything else, and all while no fault is set, goes to the real calls.
struct SparseFault {
    bool active = false;
    std::vector<Region> ranges;  // the allocated ranges told
    int queryFailsFrom = -1;     // the range query fails from this call on (-1: never)
    bool refuseMark = false;     // FSCTL_SET_SPARSE fails, as on FAT
    int queries = 0;
    int marks = 0;
};
SparseFault g_fault;

using DeviceIoControlCall = BOOL(WINAPI*)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using InformationCall = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

template <typename Call>
Call RealCall(const char* name) {
    return reinterpret_cast<Call>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

BOOL WINAPI FaultyDeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                  LPDWORD got, LPOVERLAPPED overlapped) {
    static const auto real = RealCall<DeviceIoControlCall>("DeviceIoControl");
    if (g_fault.active && code == FSCTL_QUERY_ALLOCATED_RANGES) {
        const int call = g_fault.queries++;
        if (g_fault.queryFailsFrom >= 0 && call >= g_fault.queryFailsFrom) {
            ::SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        const auto& asked = *static_cast<const FILE_ALLOCATED_RANGE_BUFFER*>(in);
        const std::int64_t from = asked.FileOffset.QuadPart;
        const std::int64_t to = from + asked.Length.QuadPart;
        auto* ranges = static_cast<FILE_ALLOCATED_RANGE_BUFFER*>(out);
        const DWORD room = outSize / sizeof *ranges;
        DWORD n = 0;
        for (const Region& r : g_fault.ranges) {
            const std::int64_t start = std::max(static_cast<std::int64_t>(r.at), from);
            const std::int64_t end = std::min(static_cast<std::int64_t>(r.at + r.size), to);
            if (start >= end) continue;
            if (n == room) {
                *got = n * sizeof *ranges;
                ::SetLastError(ERROR_MORE_DATA);
                return FALSE;
            }
            ranges[n].FileOffset.QuadPart = start;
            ranges[n].Length.QuadPart = end - start;
            ++n;
        }
        *got = n * sizeof *ranges;
        return TRUE;
    }
    if (g_fault.active && code == FSCTL_SET_SPARSE) {
        ++g_fault.marks;
        if (g_fault.refuseMark) {
            ::SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
    }
    return real(handle, code, in, inSize, out, outSize, got, overlapped);
}

BOOL WINAPI FaultyInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID out, DWORD size) {
    static const auto real = RealCall<InformationCall>("GetFileInformationByHandleEx");
    const BOOL ok = real(handle, kind, out, size);
    if (ok && g_fault.active && kind == FileAttributeTagInfo)
        static_cast<FILE_ATTRIBUTE_TAG_INFO*>(out)->FileAttributes |= FILE_ATTRIBUTE_SPARSE_FILE;
    return ok;
}

}  // namespace

extern "C" {
DeviceIoControlCall g_deviceIoControlImport __asm__("__imp_DeviceIoControl") = &FaultyDeviceIoControl;
InformationCall g_informationImport __asm__("__imp_GetFileInformationByHandleEx") = &FaultyInformation;
}

namespace tessik {
namespace {

constexpr std::uint32_t kAttrSparse = FILE_ATTRIBUTE_SPARSE_FILE;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::size_t kChunk = 1u << 20;  // smaller than the holes and most data regions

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
    {"a short hole between data in one chunk", true, 2 * kMiB, {{0, 70'000}, {256 * 1024, 5000}}},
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

// Copies "src" to a new "dst" chunk by chunk, as the engine does, and
// checks that each byte arrived where it was, with the whole length, in
// chunks no larger than asked (a stop takes effect between them) that add
// up to the length, holes counted.
void ExpectExactCopy(const test::TempTree& tree, const Case& c, const std::string& expected) {
    CFile source;
    CFile dest;
    ASSERT_TRUE(source.OpenRead(tree.Path("src")).ok());
    ASSERT_TRUE(dest.OpenCreate(tree.Path("dst")).ok());
    std::vector<char> buffer(kChunk);
    std::uint64_t total = 0;
    for (;;) {
        const SysResult<std::size_t> n = source.CopyChunkTo(dest, buffer.data(), buffer.size());
        ASSERT_TRUE(n.ok()) << n.status();
        if (*n == 0) break;
        EXPECT_LE(*n, kChunk);
        total += *n;
    }
    EXPECT_EQ(source.CopyChunkTo(dest, buffer.data(), buffer.size()), 0u);
    EXPECT_TRUE(source.Close().ok());
    EXPECT_TRUE(dest.Close().ok());
    EXPECT_EQ(total, c.length);
    EXPECT_TRUE(tree.ReadFile("dst") == expected) << "the copy's content differs";
}

// Runs on every system, Wine included.
TEST(WindowsSparse, CopiesKeepEveryByte) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        const std::string expected = MakeSource(tree, c);
        ASSERT_TRUE(tree.ReadFile("src") == expected);
        ExpectExactCopy(tree, c, expected);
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
        ExpectExactCopy(tree, c, expected);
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

constexpr std::uint64_t kUnit = 64 * 1024;  // NTFS's allocation unit of a sparse file

// The ranges as NTFS tells them: the data rounded out to whole units,
// within the file's length.
std::vector<Region> AllocatedRanges(const Case& c) {
    std::vector<Region> ranges;
    for (const Region& r : c.data) {
        const std::uint64_t start = r.at / kUnit * kUnit;
        const std::uint64_t end = std::min((r.at + r.size + kUnit - 1) / kUnit * kUnit, c.length);
        ranges.push_back({start, static_cast<std::size_t>(end - start)});
    }
    return ranges;
}

// The copy's own steps, on any system (under Wine too, which keeps no sparse
// files): the system tells the ranges, or fails to at once or later, or the
// destination refuses to be marked. Every byte arrives; the destination is
// marked once, before its first hole, and keeps the holes skipped; after a
// refusal the system is asked no more and the rest is copied byte for byte.
TEST(WindowsSparse, CopiesFollowTheRangesTheSystemTells) {
    struct Row {
        const char* what;
        const Case& source;
        int queryFailsFrom;
        bool refuseMark;
        int queries;  // how often the ranges are asked for; -1: not checked
        int marks;
        std::uint64_t holeBytes;  // the bytes left as holes
    };
    const auto dataBytes = [](const Case& c) {
        std::uint64_t n = 0;
        for (const Region& r : AllocatedRanges(c)) n += r.size;
        return n;
    };
    const Case& mixed = kCases[0];
    std::vector<Row> rows;
    for (const Case& c : kCases)
        rows.push_back({c.what, c, -1, false, -1, HasHoles(c) ? 1 : 0, HasHoles(c) ? c.length - dataBytes(c) : 0});
    // The mixed file's steps: data, then the hole in chunk-sized steps.
    rows.push_back({"the query fails at once", mixed, 0, false, 1, 0, 0});
    rows.push_back({"the query fails after two steps of hole", mixed, 3, false, 4, 1, 2 * kChunk});
    rows.push_back({"the destination refuses the mark", mixed, -1, true, 2, 1, 0});
    bool holesUnseen = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempTree tree;
        const std::string expected = MakeSource(tree, row.source);
        g_fault = SparseFault{};
        g_fault.ranges = AllocatedRanges(row.source);
        g_fault.queryFailsFrom = row.queryFailsFrom;
        g_fault.refuseMark = row.refuseMark;
        g_fault.active = true;
        ExpectExactCopy(tree, row.source, expected);
        g_fault.active = false;
        if (row.queries >= 0) {
            EXPECT_EQ(g_fault.queries, row.queries);
        }
        EXPECT_EQ(g_fault.marks, row.marks);
        if (row.holeBytes == 0) continue;
        if (test::AllocatedBytes(tree.Path("src")) >= row.source.length) {
            holesUnseen = true;
            continue;
        }
        // A unit of slack: a file system may allocate the last one whole.
        EXPECT_LE(test::AllocatedBytes(tree.Path("dst")), row.source.length - row.holeBytes + kUnit)
            << "holes were filled";
    }
    if (holesUnseen) GTEST_SKIP() << "this file system keeps no holes: the content was checked, not the holes";
}

}  // namespace
}  // namespace tessik
