// Security parts copied between real files the way the engine copies them:
// a first read into 20 bytes, a second into the length the first asked for.
#include "platform/security.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::TempTree;

// LeftOut means that the part could not be read from the source, so no write was tried.
// WriteFailed means that it was read but the target refused it.
enum class Outcome { Copied, LeftOut, WriteFailed };

// One part from `from` to `to`; `buffer` carries over between parts as it
// does in the engine.
Outcome CopyPart(const std::string& from, const std::string& to, SecurityPart part,
                 std::vector<unsigned char>& buffer) {
    std::uint32_t needed = 0;
    SysStatus read = GetFileSecurity(from, part, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &needed);
    // Only a buffer that is too short leads to a second read. Any other failure falls through and
    // counts as LeftOut.
    if (read.code() == kErrorInsufficientBuffer) {
        // The buffer now has exactly the length asked for and stays that size for the caller's
        // next part, which may then fit at the first read.
        buffer.assign(needed, 0);
        read = GetFileSecurity(from, part, buffer.data(), needed, &needed);
    }
    if (!read.ok()) return Outcome::LeftOut;
    return SetFileSecurity(to, part, buffer.data()).ok() ? Outcome::Copied : Outcome::WriteFailed;
}

// For a single part: each call starts with a fresh buffer of 20 bytes.
Outcome CopyPart(const std::string& from, const std::string& to, SecurityPart part) {
    std::vector<unsigned char> buffer(20);
    return CopyPart(from, to, part, buffer);
}

// Describes a link itself and not its target. A failed call is reported but does not stop the
// test, and the result then stays all zeros.
struct stat LStat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// A failed ASSERT returns only from this helper; the calling test is marked as failed but goes on.
void SetAcl(const std::string& path, acl_type_t type, const char* text) {
    acl_t acl = acl_from_text(text);
    ASSERT_NE(acl, nullptr) << text;
    ASSERT_EQ(acl_set_file(path.c_str(), type, acl), 0) << path << ": " << std::strerror(errno);
    acl_free(acl);
}

// The ACL as text in libacl's canonical short form; "" when there is none.
std::string AclText(const std::string& path, acl_type_t type) {
    acl_t acl = acl_get_file(path.c_str(), type);
    // An error is put in angle brackets, so a failed read can never pass for the empty text that
    // means no list.
    if (acl == nullptr) return "<" + std::string(std::strerror(errno)) + ">";
    std::string text;
    // For a folder without a default list libacl returns a list with no entries, and the text
    // stays empty.
    if (acl_entries(acl) > 0) {
        // Numeric ids keep the text independent of the accounts on the machine. The returned
        // string belongs to the caller and is released with acl_free like the list itself.
        char* raw = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
        text = raw;
        acl_free(raw);
    }
    acl_free(acl);
    return text;
}

bool AclsEqual(const std::string& a, const std::string& b, acl_type_t type) {
    acl_t first = acl_get_file(a.c_str(), type);
    acl_t second = acl_get_file(b.c_str(), type);
    // acl_cmp gives 0 for equal lists, 1 for different ones and -1 for an error. Comparing with 0
    // makes an error count as unequal, as does a list that could not be read.
    const bool equal = first != nullptr && second != nullptr && acl_cmp(first, second) == 0;
    if (first != nullptr) acl_free(first);
    if (second != nullptr) acl_free(second);
    return equal;
}

class SecurityTest : public ::testing::Test {
protected:
    // The two files differ in mode, 0644 against 0600, so a copied access part makes a visible
    // change.
    void SetUp() override {
        tree.WriteFile("src", "data", 0644);
        tree.WriteFile("dst", "data", 0600);
        src = tree.Path("src");
        dst = tree.Path("dst");
    }
    void RequireRoot() {
        // GTEST_SKIP returns only from this helper. Each test must therefore ask IsSkipped() after
        // the call and return itself, or its body would run all the same. The same holds for
        // RequireAcls.
        if (!test::RunningAsRoot()) GTEST_SKIP() << "giving files to other users needs root";
    }
    // A part that the file system of the temporary folder cannot hold skips.
    void RequireAcls() {
        acl_t acl = acl_get_file(src.c_str(), ACL_TYPE_ACCESS);
        if (acl == nullptr) GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
        acl_free(acl);
    }

    TempTree tree;
    std::string src;
    std::string dst;
};

TEST_F(SecurityTest, OwnerAndGroupTravelToAnotherFile) {
    RequireRoot();
    if (IsSkipped()) return;
    // The ids need no accounts behind them. User and group differ, so a mix-up of the two parts
    // would show.
    ASSERT_EQ(::chown(src.c_str(), 1234, 5678), 0);
    std::vector<unsigned char> buffer(20);
    EXPECT_EQ(CopyPart(src, dst, SecurityPart::Owner, buffer), Outcome::Copied);
    EXPECT_EQ(buffer.size(), 20u) << "an owner fits the first buffer";
    EXPECT_EQ(LStat(dst).st_uid, 1234u);
    // The file was made by root and still has group 0, so only the owner has changed so far.
    EXPECT_EQ(LStat(dst).st_gid, 0u) << "the owner part leaves the group alone";
    EXPECT_EQ(CopyPart(src, dst, SecurityPart::Group, buffer), Outcome::Copied);
    EXPECT_EQ(LStat(dst).st_uid, 1234u);
    EXPECT_EQ(LStat(dst).st_gid, 5678u);
}

TEST_F(SecurityTest, SmallBufferReportsTheLengthItNeeds) {
    RequireAcls();
    if (IsSkipped()) return;
    // Named entries for a user and a group, with the mask they require, make six entries, too long
    // for 20 bytes.
    SetAcl(src, ACL_TYPE_ACCESS, "u::rw-,u:1234:r--,g::r--,g:5678:rw-,m::rw-,o::---");
    std::vector<unsigned char> buffer(20);
    std::uint32_t needed = 0;
    const SysStatus small = GetFileSecurity(src, SecurityPart::Discretionary, buffer.data(), 20, &needed);
    EXPECT_EQ(small.code(), kErrorInsufficientBuffer);
    EXPECT_EQ(small.path(), src);
    ASSERT_GT(needed, 20u);

    // One byte short must still be refused, and with the same length reported. This shows that the
    // first answer was the exact need and not a rough guess.
    buffer.assign(needed - 1, 0);
    std::uint32_t again = 0;
    EXPECT_EQ(GetFileSecurity(src, SecurityPart::Discretionary, buffer.data(), needed - 1, &again).code(),
              kErrorInsufficientBuffer);
    EXPECT_EQ(again, needed);

    buffer.assign(needed, 0);
    EXPECT_TRUE(GetFileSecurity(src, SecurityPart::Discretionary, buffer.data(), needed, &again).ok());
    EXPECT_TRUE(SetFileSecurity(dst, SecurityPart::Discretionary, buffer.data()).ok());
    EXPECT_TRUE(AclsEqual(src, dst, ACL_TYPE_ACCESS));
}

TEST_F(SecurityTest, AccessAndDefaultAclsOfAFolderRoundTrip) {
    RequireAcls();
    if (IsSkipped()) return;
    tree.MakeDir("sdir", 0750);
    tree.MakeDir("ddir", 0700);
    const std::string sdir = tree.Path("sdir");
    const std::string ddir = tree.Path("ddir");
    // With a mask present the group bits of the mode show the mask. The folder made with 0750
    // therefore now reads 0770, which the mode check at the end expects of the copy too.
    SetAcl(sdir, ACL_TYPE_ACCESS, "u::rwx,u:1234:r-x,g::r-x,g:5678:rwx,m::rwx,o::---");
    // The default list names another user than the access list, so swapping the two lists would be
    // noticed.
    SetAcl(sdir, ACL_TYPE_DEFAULT, "u::rwx,u:4321:rwx,g::r-x,m::rwx,o::r-x");

    EXPECT_EQ(CopyPart(sdir, ddir, SecurityPart::Discretionary), Outcome::Copied);
    EXPECT_TRUE(AclsEqual(sdir, ddir, ACL_TYPE_ACCESS))
        << AclText(sdir, ACL_TYPE_ACCESS) << " vs " << AclText(ddir, ACL_TYPE_ACCESS);
    EXPECT_TRUE(AclsEqual(sdir, ddir, ACL_TYPE_DEFAULT))
        << AclText(sdir, ACL_TYPE_DEFAULT) << " vs " << AclText(ddir, ACL_TYPE_DEFAULT);
    EXPECT_EQ(LStat(ddir).st_mode & 07777, LStat(sdir).st_mode & 07777);
}

TEST_F(SecurityTest, PlainSourceTakesAwayTheTargetsExtendedAcls) {
    RequireAcls();
    if (IsSkipped()) return;
    tree.MakeDir("sdir", 0755);
    tree.MakeDir("ddir", 0700);
    const std::string sdir = tree.Path("sdir");
    const std::string ddir = tree.Path("ddir");
    // The target starts with more than the source has: a named user in both lists. Copying must
    // take these away and not merely add the source's entries.
    SetAcl(ddir, ACL_TYPE_ACCESS, "u::rwx,u:1234:rwx,g::---,m::rwx,o::---");
    SetAcl(ddir, ACL_TYPE_DEFAULT, "u::rwx,u:1234:rwx,g::---,m::rwx,o::---");

    EXPECT_EQ(CopyPart(sdir, ddir, SecurityPart::Discretionary), Outcome::Copied);
    // Empty text means that the default list is gone; a failed read would give an error in angle
    // brackets instead.
    EXPECT_EQ(AclText(ddir, ACL_TYPE_DEFAULT), "");
    EXPECT_TRUE(AclsEqual(sdir, ddir, ACL_TYPE_ACCESS)) << AclText(ddir, ACL_TYPE_ACCESS);
    // Without a mask the mode is the three basic entries again, so the source's 0755 must appear
    // in full.
    EXPECT_EQ(LStat(ddir).st_mode & 07777, 0755u);
}

TEST_F(SecurityTest, SpecialModeBitsSurviveTheOwnerChange) {
    RequireRoot();
    if (IsSkipped()) return;
    struct Case {
        const char* name;
        bool dir;
        mode_t mode;
    };
    const Case cases[] = {
        {"setuid", false, 04755},
        {"setgid", false, 02750},
        {"sticky-dir", true, 01777},
        {"setgid-dir", true, 02775},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string from = tree.Path(std::string("from-") + c.name);
        const std::string to = tree.Path(std::string("to-") + c.name);
        if (c.dir) {
            ASSERT_EQ(::mkdir(from.c_str(), 0700), 0);
            ASSERT_EQ(::mkdir(to.c_str(), 0700), 0);
        } else {
            tree.WriteFile(std::string("from-") + c.name, "#!/bin/sh\n");
            tree.WriteFile(std::string("to-") + c.name, "#!/bin/sh\n");
        }
        // Owner first, mode second: on Linux chown clears the setuid and setgid bits of an
        // executable file, so the other order would leave the source without the bits under test.
        ASSERT_EQ(::chown(from.c_str(), 1234, 5678), 0);
        ASSERT_EQ(::chmod(from.c_str(), c.mode), 0);

        std::vector<unsigned char> buffer(20);
        // The copy keeps the same order for the same reason. With the access part ahead of the
        // owner, 04755 could arrive as 0755.
        for (const SecurityPart part : {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary})
            EXPECT_EQ(CopyPart(from, to, part, buffer), Outcome::Copied);
        const struct stat st = LStat(to);
        // The mask 07777 drops the file type and keeps the setuid, setgid and sticky bits along
        // with the permissions.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
}

TEST_F(SecurityTest, LinkHasOwnerAndGroupButNoAccessList) {
    RequireRoot();
    if (IsSkipped()) return;
    tree.WriteFile("target", "x", 0644);
    tree.MakeLink("target", "src-link");
    tree.MakeLink("target", "dst-link");
    // lchown changes the link itself; chown would have given away "target", which has to stay with
    // root for the check below.
    ASSERT_EQ(::lchown(tree.Path("src-link").c_str(), 1234, 5678), 0);

    EXPECT_EQ(CopyPart(tree.Path("src-link"), tree.Path("dst-link"), SecurityPart::Owner), Outcome::Copied);
    EXPECT_EQ(CopyPart(tree.Path("src-link"), tree.Path("dst-link"), SecurityPart::Group), Outcome::Copied);
    EXPECT_EQ(LStat(tree.Path("dst-link")).st_uid, 1234u);
    EXPECT_EQ(LStat(tree.Path("dst-link")).st_gid, 5678u);
    EXPECT_EQ(LStat(tree.Path("target")).st_uid, 0u) << "the link's target is never touched";

    // The read from the link already fails, so CopyPart ends with LeftOut before it touches the
    // other link.
    EXPECT_EQ(CopyPart(tree.Path("src-link"), tree.Path("dst-link"), SecurityPart::Discretionary),
              Outcome::LeftOut);
    // A file's access list is not written through a link either.
    EXPECT_EQ(CopyPart(src, tree.Path("dst-link"), SecurityPart::Discretionary), Outcome::WriteFailed);
    EXPECT_EQ(LStat(tree.Path("target")).st_mode & 07777, 0644u);
}

TEST_F(SecurityTest, SystemPartIsLeftOutWhenTheSourceHasNone) {
    std::vector<char> names(4096);
    const ssize_t size = ::llistxattr(src.c_str(), names.data(), names.size());
    // The names lie end to end, each closed by a NUL, so each step is the name's length plus one.
    // If listing failed, size is -1 and the loop does not run.
    for (ssize_t pos = 0; pos < size; pos += static_cast<ssize_t>(std::strlen(names.data() + pos)) + 1)
        if (std::strncmp(names.data() + pos, "security.", 9) == 0)
            GTEST_SKIP() << "this system labels every file: " << names.data() + pos;
    std::vector<unsigned char> buffer(20);
    std::uint32_t needed = 0;
    // Having no security attribute is an error with a code of its own, not an empty success, so a
    // caller can tell that there is nothing to copy.
    EXPECT_EQ(GetFileSecurity(src, SecurityPart::System, buffer.data(), 20, &needed).code(), ENODATA);
}

TEST_F(SecurityTest, SecurityAttributesRoundTrip) {
    // The length is given because the text holds a NUL: 5 bytes, the NUL and 8 more make 14.
    // Without it the string would end after "label", and the test would not notice a copy that
    // stops at the NUL.
    const std::string value("label\0with nul", 14);
    if (::lsetxattr(src.c_str(), "security.tessik-test", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "this file system takes no security attribute: " << std::strerror(errno);
    // A counterexample: an attribute outside the security namespace, which the copy must leave
    // behind.
    ASSERT_EQ(::lsetxattr(src.c_str(), "user.not-copied", "x", 1, 0), 0);

    EXPECT_EQ(CopyPart(src, dst, SecurityPart::System), Outcome::Copied);
    char got[64] = {};
    const ssize_t n = ::lgetxattr(dst.c_str(), "security.tessik-test", got, sizeof got);
    // The size is compared first, since it is also the length used to build the string on the next
    // line.
    ASSERT_EQ(n, static_cast<ssize_t>(value.size()));
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)), value);
    EXPECT_LT(::lgetxattr(dst.c_str(), "user.not-copied", got, sizeof got), 0);
}

TEST_F(SecurityTest, DamagedOrMismatchedBlobIsRefused) {
    std::vector<unsigned char> owner(20);
    std::uint32_t needed = 0;
    ASSERT_TRUE(GetFileSecurity(src, SecurityPart::Owner, owner.data(), 20, &needed).ok());
    ASSERT_LE(needed, 20u);

    // The blob records which part it holds, so an owner blob offered as a group is refused and not
    // taken for a group id.
    EXPECT_EQ(SetFileSecurity(dst, SecurityPart::Group, owner.data()).code(), EINVAL);

    std::vector<unsigned char> cut = owner;
    const std::uint32_t shorter = needed - 1;
    // The blob begins with its own length. Writing one byte less there makes the record contradict
    // itself while the buffer remains large enough to read.
    std::memcpy(cut.data(), &shorter, sizeof shorter);
    EXPECT_EQ(SetFileSecurity(dst, SecurityPart::Owner, cut.data()).code(), EINVAL);

    EXPECT_EQ(SetFileSecurity(dst, SecurityPart::Owner, nullptr).code(), EINVAL);
}

TEST_F(SecurityTest, MissingSourceIsLeftOut) {
    std::vector<unsigned char> buffer(20);
    std::uint32_t needed = 0;
    // All four parts must report the missing file alike, as NotFound with its path, although they
    // read different things from it.
    for (const SecurityPart part : {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary,
                                    SecurityPart::System}) {
        SCOPED_TRACE(static_cast<int>(part));
        const SysStatus read = GetFileSecurity(tree.Path("missing"), part, buffer.data(), 20, &needed);
        EXPECT_EQ(read.kind(), FailureKind::NotFound) << read;
        EXPECT_EQ(read.path(), tree.Path("missing"));
    }
}

TEST_F(SecurityTest, UnprivilegedUserMayNotGiveAFileAway) {
    RequireRoot();
    if (IsSkipped()) return;
    ASSERT_EQ(::chown(src.c_str(), 1234, 1234), 0);
    // The file belongs to the very user that the child becomes. Even an owner may not pass a file
    // on to someone else without privilege, so EPERM cannot be put down to a stranger's file.
    ASSERT_EQ(::chown(dst.c_str(), 65534, 65534), 0);
    std::vector<unsigned char> owner(20);
    std::uint32_t needed = 0;
    // Read while still root and before the fork, so the child inherits a complete blob and only
    // its write is tested.
    ASSERT_TRUE(GetFileSecurity(src, SecurityPart::Owner, owner.data(), 20, &needed).ok());
    // The child has to pass through the tree's root folder to reach the file; otherwise it could
    // fail with another error than EPERM.
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after the user is dropped the process may no longer change
        // it. Exit code 2 is kept for this step and becomes a skip in the parent. _exit ends the
        // child without running destructors, so its copy of the fixture does not clean up the tree
        // still in use.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
        ::_exit(SetFileSecurity(dst, SecurityPart::Owner, owner.data()).code() == EPERM ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The error code alone does not show that nothing happened, so the parent checks that the
    // owner is unchanged.
    EXPECT_EQ(LStat(dst).st_uid, 65534u);
}

}  // namespace
}  // namespace tessik
