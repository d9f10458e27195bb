// The security parts on Windows keep the buffer protocol of the copy: a
// first read into 20 bytes says how much it needs, the second succeeds, and
// the part written onto another entry reads back the same there.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/temp_tree.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"
#include "win32/win32_fixture.h"

#include <sddl.h>

namespace tessik {
namespace {

// Reads security parts through a helper that asks twice, first with a small buffer to learn the
// size and then with one that fits. The tests use it to check that each part comes back as a valid
// descriptor and that a written access list can be read again. The last test hands over bytes that
// are no descriptor at all.
std::vector<unsigned char> ReadPart(const std::string& path, SecurityPart part) {
    std::uint32_t needed = 0;
    // A self-relative descriptor has a header of 20 bytes, so this buffer has no room for an
    // owner, group or list behind it.
    unsigned char small[20];
    const SysStatus first = GetFileSecurity(path, part, small, sizeof small, &needed);
    if (first.ok()) return {small, small + sizeof small};
    // The ASSERT_ macros return without a value, which a function that returns a vector cannot do,
    // so the checks here are EXPECT_.
    EXPECT_EQ(first.code(), kErrorInsufficientBuffer) << first;
    EXPECT_GT(needed, 20u);
    std::vector<unsigned char> buffer(needed);
    const SysStatus second = GetFileSecurity(path, part, buffer.data(), needed, &needed);
    EXPECT_TRUE(second.ok()) << second;
    return buffer;
}

TEST(WindowsSecurity, BufferProtocolOfEveryReadablePart) {
    test::TempTree tree;
    tree.WriteFile("f", "x");
    for (const SecurityPart part : {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary}) {
        SCOPED_TRACE(static_cast<int>(part));
        const auto blob = ReadPart(tree.Path("f"), part);
        // The Windows call takes a non-const pointer although it only reads, hence the cast.
        EXPECT_TRUE(::IsValidSecurityDescriptor(const_cast<unsigned char*>(blob.data())));
    }
}

TEST(WindowsSecurity, DiscretionaryListWrittenReadsBack) {
    test::TempTree tree;
    tree.WriteFile("f", "x");
    // Everyone may read, the owner has full control, nothing inherited.
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FR;;;WD)(A;;FA;;;OW)",
                                                                      SDDL_REVISION_1, &wanted, nullptr));
    // The converter allocates with LocalAlloc. The holder frees the descriptor on every way out,
    // including the return inside a failed ASSERT_.
    std::unique_ptr<void, decltype(&::LocalFree)> holder(wanted, &::LocalFree);
    const SysStatus written = SetFileSecurity(tree.Path("f"), SecurityPart::Discretionary, wanted);
    ASSERT_TRUE(written.ok()) << written;

    auto back = ReadPart(tree.Path("f"), SecurityPart::Discretionary);
    wchar_t* text = nullptr;
    ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorW(back.data(), SDDL_REVISION_1,
                                                                      DACL_SECURITY_INFORMATION, &text, nullptr));
    // The text is copied first, so the system's buffer can be freed before a skip or a failed
    // check.
    const std::wstring readBack = text;
    ::LocalFree(text);
    if (test::RunningUnderWine() && readBack.find(L"(A;;FR;;;WD)") == std::wstring::npos)
        GTEST_SKIP() << "Wine stores no security descriptor: it makes one up from the mode bits";
    // Parts of the text are looked for, not the whole, because Windows may add flags: "D:PAI" also
    // contains "D:P".
    EXPECT_NE(readBack.find(L"(A;;FR;;;WD)"), std::wstring::npos);
    EXPECT_NE(readBack.find(L"D:P"), std::wstring::npos);
}

TEST(WindowsSecurity, DamagedBlobIsRefused) {
    test::TempTree tree;
    tree.WriteFile("f", "x");
    // The first byte of a descriptor is its revision, which must be 1; here it is 0xFF.
    const unsigned char garbage[32] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(SetFileSecurity(tree.Path("f"), SecurityPart::Owner, garbage).code(),
              static_cast<int>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace tessik
