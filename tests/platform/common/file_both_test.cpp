// The file object on both systems: chunked copy, emptying on create,
// refusal of what is not a plain file, and the failures of its calls with
// their kinds, codes and paths.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "platform/common/platform_facts.h"
#include "platform/file.h"
#include "platform/file_status.h"
#include "platform/folder.h"

namespace tessik {
namespace {

TEST(FileBoth, CopiesInChunksToTheEnd) {
    test::TempTree tree;
    std::string content;
    // The letters repeat every 26 bytes and 30,000 is no multiple of 26 (the remainder is 22), so
    // a full chunk lost or written twice would shift the letters after it and show in the final
    // comparison.
    for (int i = 0; i < 100'000; ++i) content += static_cast<char>('a' + i % 26);
    tree.WriteFile("src", content);
    // Three times as long as the source: without the emptying, 200,000 bytes of 'z' would remain
    // behind the copied content.
    tree.WriteFile("dst", std::string(300'000, 'z'));  // emptied by the create

    CFile source;
    CFile dest;
    ASSERT_TRUE(source.OpenRead(tree.Path("src")).ok());
    ASSERT_EQ(source.GetLength(), content.size());
    ASSERT_TRUE(dest.OpenCreate(tree.Path("dst")).ok());
    EXPECT_EQ(dest.Path(), tree.Path("dst"));
    // Smaller than the file and no divisor of its 100,000 bytes, so the copy needs at least four
    // chunks, and they cannot all be full.
    std::vector<char> buffer(30'000);
    std::size_t total = 0;
    for (;;) {
        const SysResult<std::size_t> n = source.CopyChunkTo(dest, buffer.data(), buffer.size());
        // Must come before *n is read, as a failed result has no count. It also leaves the test on
        // a failure, so the loop cannot go on for ever.
        ASSERT_TRUE(n.ok()) << n.status();
        if (*n == 0) break;
        total += *n;
    }
    EXPECT_EQ(total, content.size());
    // The end is a lasting state: asking again once the source is used up gives 0 once more, not a
    // failure.
    EXPECT_EQ(source.CopyChunkTo(dest, buffer.data(), buffer.size()), 0u);
    EXPECT_TRUE(source.Close().ok());
    EXPECT_TRUE(dest.Close().ok());
    EXPECT_FALSE(dest.IsOpen());
    EXPECT_TRUE(dest.Close().ok()) << "closing a closed file does nothing";
    EXPECT_EQ(tree.ReadFile("dst"), content);
}

TEST(FileBoth, ReadAndWriteDirectly) {
    test::TempTree tree;
    CFile out;
    ASSERT_TRUE(out.OpenCreate(tree.Path("f")).ok());
    ASSERT_TRUE(out.Write("hello", 5).ok());
    ASSERT_TRUE(out.Close().ok());
    CFile in;
    ASSERT_TRUE(in.OpenRead(tree.Path("f")).ok());
    char buffer[16] = {};
    // The buffer is larger than the file, so the count is what tells how much arrived: 5 of 16
    // bytes, then 0 at the end.
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
    // ReadAt brings its own offset, so it works although the reads above have reached the end: 3
    // bytes from offset 1 of "hello" are "ell".
    EXPECT_EQ(in.ReadAt(1, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "ell");
}

// Each call that fails says what it was doing, on which path, and why: the
// kind the engine decides on and the system's own code.
TEST(FileBoth, FailuresCarryTheirKindOperationAndPath) {
    test::TempTree tree;
    tree.MakeDir("folder");
    tree.WriteFile("taken", "x");
    tree.WriteFile("readable", "abc");
    CFolder root;
    ASSERT_TRUE(root.OpenRoot(tree.Root()).ok());
    CFile reader;
    // The table's lambdas capture these objects by reference and run only in the loop at the end.
    // Both files must therefore stay open until then, one for reading only and one for writing
    // only, for the rows that use them the wrong way round.
    ASSERT_TRUE(reader.OpenRead(tree.Path("readable")).ok());
    CFile writer;
    ASSERT_TRUE(writer.OpenCreate(tree.Path("written")).ok());
    char buffer[16] = {};
    FileStatus status;
    status.m_mtime = 1'600'000'000;

    // Where the systems answer differently a row has one column each;
    // nullopt asks for a failure alone (Windows and Wine do not agree).
    const struct Case {
        const char* what;
        // Where a row makes a temporary CFile, that object is gone by the time the loop looks at
        // the result, so the status has to carry its operation and path by itself.
        std::function<SysStatus()> call;
        const char* operation;
        // Empty in the row that writes a status without an open file, where there is no path to
        // name.
        std::string path;
        // The kind expected on POSIX systems; the next field is its Windows counterpart. Only the
        // kind may differ, while operation and path are the same on both.
        std::optional<FailureKind> posix;
        std::optional<FailureKind> windows;
    } cases[] = {
        {"open of nothing", [&] { return CFile().OpenRead(tree.Path("missing")); }, "open", tree.Path("missing"),
         FailureKind::NotFound, FailureKind::NotFound},
        {"open below nothing", [&] { return CFile().OpenRead(tree.Path("missing/below")); }, "open",
         tree.Path("missing/below"), FailureKind::NotFound, FailureKind::NotFound},
        {"open of a folder", [&] { return CFile().OpenRead(tree.Path("folder")); }, "open", tree.Path("folder"),
         FailureKind::Other, std::nullopt},
        {"open in a folder of nothing", [&] { return CFile().OpenRead(root, "missing"); }, "open",
         root.PathOf("missing"), FailureKind::NotFound, FailureKind::NotFound},
        {"open with its status of nothing",
         [&] {
             // Required by this overload; the row judges the failure alone and does not look at
             // what was stored here.
             FileStatus found;
             return CFile().OpenRead(root, "missing", found);
         },
         "open", root.PathOf("missing"), FailureKind::NotFound, FailureKind::NotFound},
        // POSIX opens the folder and refuses it as no regular file.
        {"open in a folder of a folder", [&] { return CFile().OpenRead(root, "folder"); }, "open",
         root.PathOf("folder"), FailureKind::Other, FailureKind::IsFolder},
        {"create of a taken name", [&] { return CFile().CreateNew(root, "taken"); }, "create", root.PathOf("taken"),
         FailureKind::Exists, FailureKind::Exists},
        {"create below nothing", [&] { return CFile().OpenCreate(tree.Path("missing/below")); }, "create",
         tree.Path("missing/below"), FailureKind::NotFound, FailureKind::NotFound},
        {"create over a folder", [&] { return CFile().OpenCreate(tree.Path("folder")); }, "create",
         tree.Path("folder"), FailureKind::IsFolder, std::nullopt},
        {"write to a file open for reading", [&] { return reader.Write("x", 1); }, "write", tree.Path("readable"),
         FailureKind::Other, FailureKind::NoPermission},
        {"read from a file open for writing", [&] { return writer.Read(buffer, sizeof buffer).status(); }, "read",
         tree.Path("written"), FailureKind::Other, FailureKind::NoPermission},
        {"status write without an open file",
         [&] { return CFile().SetStatus(status, CFile::StatusParts::Times); }, "write the status of", "",
         FailureKind::Other, FailureKind::Other},
        {"status write by path of nothing", [&] { return SetFileStatus(tree.Path("missing"), status); },
         "write the status of", tree.Path("missing"), FailureKind::NotFound, FailureKind::NotFound},
        {"status write in a folder of nothing", [&] { return SetFileStatus(root, "missing", status); },
         "write the status of", root.PathOf("missing"), FailureKind::NotFound, FailureKind::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SysStatus failure = c.call();
        // Ends the whole test at the first call that succeeds, as the checks below make sense for
        // a failure only. Those checks let the remaining rows run.
        ASSERT_FALSE(failure.ok());
        EXPECT_NE(failure.code(), 0);
        EXPECT_EQ(failure.operation(), c.operation);
        EXPECT_EQ(failure.path(), c.path);
        // Picks the column of the system the test runs on. With nullopt, as for "open of a folder"
        // on Windows, the kind goes unjudged, but the code, operation and path above have been
        // checked all the same.
        const std::optional<FailureKind> kind = test::OnThisSystem(c.posix, c.windows);
        if (kind) {
            EXPECT_EQ(failure.kind(), *kind) << failure;
        }
    }
    // The refused CreateNew must not have emptied or replaced the file that already had the name.
    EXPECT_EQ(tree.ReadFile("taken"), "x");
}

// A chunk copy names the file whose side failed: a read the source, a
// write the destination.
TEST(FileBoth, AFailedChunkCopyNamesTheFileThatFailed) {
    test::TempTree tree;
    tree.WriteFile("src", std::string(5000, 's'));
    tree.WriteFile("other", "o");
    std::vector<char> buffer(8192);

    CFile source;
    CFile readOnlyDest;
    ASSERT_TRUE(source.OpenRead(tree.Path("src")).ok());
    ASSERT_TRUE(readOnlyDest.OpenRead(tree.Path("other")).ok());
    source.CopyThroughCallerBuffer();
    // The source is readable and its 5,000 bytes fit into the buffer, so only the destination,
    // opened for reading, can fail. The status must name that file although the call was made on
    // the source.
    const SysResult<std::size_t> toReader = source.CopyChunkTo(readOnlyDest, buffer.data(), buffer.size());
    ASSERT_FALSE(toReader.ok());
    EXPECT_EQ(toReader.status().operation(), "write");
    EXPECT_EQ(toReader.status().path(), tree.Path("other"));

    CFile writeOnlySource;
    CFile dest;
    ASSERT_TRUE(writeOnlySource.OpenCreate(tree.Path("written")).ok());
    ASSERT_TRUE(dest.OpenCreate(tree.Path("dst")).ok());
    writeOnlySource.CopyThroughCallerBuffer();
    // The roles are reversed: the destination can be written, but the source was opened by a
    // create and cannot be read. It is also empty, so a readable file would give a count of 0
    // here; the next check tells that end from a failure.
    const SysResult<std::size_t> fromWriter = writeOnlySource.CopyChunkTo(dest, buffer.data(), buffer.size());
    ASSERT_FALSE(fromWriter.ok());
    EXPECT_EQ(fromWriter.status().operation(), "read");
    EXPECT_EQ(fromWriter.status().path(), tree.Path("written"));
}

TEST(FileBoth, AFailedOpenLeavesNothingOpen) {
    test::TempTree tree;
    tree.MakeDir("folder");
    tree.WriteFile("file", "x");
    for (const char* name : {"folder", "missing"}) {
        SCOPED_TRACE(name);
        CFile file;
        // The object first holds a good file, so that the failing open has something it could
        // wrongly leave behind.
        ASSERT_TRUE(file.OpenRead(tree.Path("file")).ok());
        EXPECT_FALSE(file.OpenRead(tree.Path(name)).ok());
        // The earlier file is not kept as a fallback: after the failure the object is closed and
        // has no length, yet its path is the one that was refused, not that of "file".
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.GetLength().has_value());
        EXPECT_EQ(file.Path(), tree.Path(name));
    }
}

}  // namespace
}  // namespace tessik
