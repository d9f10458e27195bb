// What the ANSI calls could not do and the wide ones do: names outside the
// ANSI code page, paths far beyond 260 characters, names that the plain
// form reads as devices.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
#include "win32/win32_fixture.h"

namespace tessik {
namespace {

// Whether the ANSI code page can spell the name at all (an "A" call sees
// only what it can spell).
bool AnsiCanSpell(const std::string& name) {
    const std::wstring wide = win32::WideFromUtf8(name);
    BOOL lossy = FALSE;
    char out[256];
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), out,
                          sizeof out, nullptr, &lossy);
    return lossy == FALSE;
}

void CreateAndCheck(const std::string& path, const std::string& content) {
    CFile out;
    const SysStatus created = out.OpenCreate(path);
    ASSERT_TRUE(created.ok()) << created;
    ASSERT_TRUE(out.Write(content.data(), content.size()).ok());
    ASSERT_TRUE(out.Close().ok());
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(path, status)) << SystemErrorText(LastSystemError());
    EXPECT_EQ(status.m_size, content.size());
    CFile in;
    ASSERT_TRUE(in.OpenRead(path).ok());
    std::string back(content.size() + 1, '\0');
    back.resize(in.Read(back.data(), back.size()).value_or(0));
    EXPECT_EQ(back, content);
}

TEST(WindowsNames, NamesOutsideTheAnsiCodePage) {
    test::TempTree tree;
    const std::string names[] = {
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe5\x90\x8d\xe5\x89\x8d.txt",  // Japanese
        "\xf0\x9f\x98\x80.txt",                                                          // an emoji
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(AnsiCanSpell(name)) << "the fixture needs a name that the ANSI code page cannot spell";
        CreateAndCheck(tree.Path(name), name);
    }
    CFileFind find;
    bool more = find.FindFile(tree.Root());
    int found = 0;
    while (more) {
        more = find.FindNextFile();
        for (const std::string& name : names) found += find.GetFileName() == name;
    }
    EXPECT_EQ(found, 2);
}

TEST(WindowsNames, PathsOfMoreThanThreeHundredCharacters) {
    test::TempTree tree;
    std::string dir = tree.Root();
    while (dir.size() < 320) {
        dir += "\\a folder with a rather long name";
        const SysStatus made = CreateDirectory(dir);
        ASSERT_TRUE(made.ok()) << made;
    }
    const std::string file = dir + "\\file at the bottom.txt";
    ASSERT_GT(file.size(), 300u);
    CreateAndCheck(file, "deep");
    FileStatus status = {};
    ASSERT_TRUE(GetFileStatus(file, status));
    status.m_mtime = 1'300'000'000;
    status.m_attribute = kAttrReadOnly | kAttrArchive;
    ASSERT_TRUE(SetFileStatus(file, status).ok());
    ASSERT_TRUE(GetFileStatus(file, status));
    EXPECT_EQ(status.m_mtime, 1'300'000'000);
    EXPECT_TRUE(status.IsReadOnly());

    CFileFind find;
    ASSERT_TRUE(find.FindFile(dir));
    bool more = true;
    bool seen = false;
    while (more) {
        more = find.FindNextFile();
        seen = seen || find.GetFilePath() == file;
    }
    EXPECT_TRUE(seen);
    ASSERT_TRUE(SetFileAttributes(file, ClearReadOnly(*GetFileAttributes(file))).ok());
    const SysStatus deleted = DeleteFile(file);
    EXPECT_TRUE(deleted.ok()) << deleted;
    EXPECT_TRUE(RemoveDirectory(dir).ok());
}

TEST(WindowsNames, DeviceNamesAreFilesInTheLongForm) {
    // The plain form of C:\dir\aux names the AUX device; the layer's paths
    // never do, so such a file can be looked at and removed like any other.
    test::TempTree tree;
    for (const char* name : {"aux", "NUL", "com1", "trailing dot."}) {
        SCOPED_TRACE(name);
        CreateAndCheck(tree.Path(name), "file, not device");
        FileStatus status;
        ASSERT_TRUE(GetFileStatus(tree.Path(name), status));
        EXPECT_EQ(status.m_kind, EntryKind::File);
        EXPECT_TRUE(DeleteFile(tree.Path(name)).ok());
        EXPECT_FALSE(tree.Exists(name));
    }
}

}  // namespace
}  // namespace tessik
