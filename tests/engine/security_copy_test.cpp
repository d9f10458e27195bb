// The security copy: owner, group, mode with access lists, default lists and
// security labels carried across, one part at a time. Changing owners and
// labels needs root; each test says so when it cannot run.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/run.h"
#include "platform/last_error.h"
#include "support/as_nobody.h"
#include "support/engine_access.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::Lstat;

using test::AsNobody;
using test::kNobody;

using test::ScriptedPrompt;
using test::TempTree;

// Gives a source entry an owner, mode, access list and label, runs the security copy and reads the
// destination back with calls that do not follow links. SetUp skips the tests unless they run as
// root on a file system that takes access lists; labels are optional and are set only where a
// probe accepted one. Each copy runs in a fresh Rig, whose engine carries security only after a
// Reset with CopyingSecurity. One test copies as an unprivileged user to provoke a refusal, and
// the last goes through the file copy and directory sync instead of calling the security copy
// directly.
constexpr uid_t kOtherUid = 4321;
// Differs from the user id, so an owner and group given in the wrong order would show.
constexpr gid_t kOtherGid = 4322;
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";
// Writing a name under "security." takes privilege, and not every system accepts it, hence the
// probe in SetUp.
constexpr const char* kLabel = "security.tessik-test";

// One entry of a POSIX ACL as the kernel keeps it in its extended attribute.
struct AclEntry {
    std::uint16_t tag;
    // The usual bits: 4 read, 2 write, 1 execute.
    std::uint16_t perm;
    // Means something only for an entry that names a user or group; the others hold kNoId.
    std::uint32_t id;
};
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

// The kernel's little-endian form: a version word, then the entries sorted
// by tag and id.
std::string AclValue(const std::vector<AclEntry>& entries) {
    std::string value;
    // Writes the lowest bytes first, whatever the machine's own order: 1234 is 0x04D2, so in four
    // bytes it becomes D2 04 00 00.
    auto put = [&value](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) value.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // Version 2 in four bytes. Each entry then adds eight, so the five entries of kSampleAcl make
    // 44 bytes.
    put(2, 4);
    // Entries go out in the order given; the caller has to pass them already sorted.
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return value;
}

// owner rwx, user 1234 r-x, group r-x, mask r-x, other none: mode 0750.
const std::string kSampleAcl = AclValue({{kUserObj, 7, kNoId},
                                         {kUser, 5, 1234},
                                         {kGroupObj, 5, kNoId},
                                         {kMask, 5, kNoId},
                                         {kOther, 0, kNoId}});

void SetXattr(const std::string& path, const char* name, const std::string& value) {
    // Flags 0 create the attribute or replace it. A failure throws, so a setup that did not take
    // effect cannot pass for an attribute the copy lost.
    if (::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) != 0)
        throw std::runtime_error(std::string("lsetxattr ") + name + " " + path + ": " + SystemErrorText(errno));
}

// The attribute's value, or nullopt when the entry has none.
std::optional<std::string> GetXattr(const std::string& path, const char* name) {
    // Ample for the 44-byte list and the short label. Every failure reads as nullopt, so two
    // entries without the attribute compare equal.
    char buffer[4096];
    const ssize_t n = ::lgetxattr(path.c_str(), name, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

// An engine in the running state with a scripted prompt.
struct Rig {
    // The engine is built from the prompt, so the prompt must stay declared first.
    Rig() : engine(prompt) {}
    ScriptedPrompt prompt;
    test::RoutineRun engine;
};

class SecurityCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::RunningAsRoot()) GTEST_SKIP() << "giving files to other owners needs root";
        // Some file systems keep no ACLs; the tests then have nothing to show.
        m_tree.WriteFile("probe", "");
        // Calls lsetxattr directly, because a refusal here should skip the test, not throw as
        // SetXattr does.
        if (::lsetxattr(m_tree.Path("probe").c_str(), kAccessAcl, kSampleAcl.data(), kSampleAcl.size(), 0) != 0)
            GTEST_SKIP() << "the temporary folder's file system keeps no POSIX ACLs: " << SystemErrorText(errno);
        // A refused label skips nothing; it only leaves the label out of the sources and out of
        // the check for it.
        m_bLabels = ::lsetxattr(m_tree.Path("probe").c_str(), kLabel, "x", 1, 0) == 0;
    }

    // A source file of another owner, with setuid, an ACL and, where the
    // system keeps them, a security label.
    void MakeRichSource(const std::string& relative) {
        m_tree.WriteFile(relative, "content", 0600);
        const std::string path = m_tree.Path(relative);
        ASSERT_EQ(::chown(path.c_str(), kOtherUid, kOtherGid), 0);
        SetXattr(path, kAccessAcl, kSampleAcl);
        // Must come after the chown, which clears setuid, and after the access list, which sets
        // the permission bits itself. With a mask present the group digit of chmod goes to the
        // mask; 5 is what the mask already holds, so the list stays as it was.
        ASSERT_EQ(::chmod(path.c_str(), 04750), 0);
        if (m_bLabels) SetXattr(path, kLabel, "label-value");
    }

    TempTree m_tree;
    bool m_bLabels = false;
};

TEST_F(SecurityCopyTest, FileOwnerGroupModeAclAndLabelTravel) {
    MakeRichSource("src");
    // Starts as root's, with mode 0600 and no list, so that each value checked below has to come
    // from the copy.
    m_tree.WriteFile("dst", "content", 0600);
    const std::string src = m_tree.Path("src");
    const std::string dst = m_tree.Path("dst");

    Rig rig;
    rig.engine.Reset(test::CopyingSecurity());
    EXPECT_TRUE(rig.engine.CopySecurity(src, dst).ok());
    const struct stat st = Lstat(dst);
    EXPECT_EQ(st.st_uid, kOtherUid);
    EXPECT_EQ(st.st_gid, kOtherGid);
    // The setuid bit also proves an order: a change of owner clears it, so the mode must have been
    // given after the owner.
    EXPECT_EQ(st.st_mode & 07777, 04750u);
    EXPECT_EQ(GetXattr(dst, kAccessAcl), GetXattr(src, kAccessAcl));
    // Needed beside the comparison above, which would also hold if both files had no list.
    ASSERT_TRUE(GetXattr(dst, kAccessAcl).has_value());
    if (m_bLabels) {
        EXPECT_EQ(GetXattr(dst, kLabel), std::optional<std::string>("label-value"));
    }
}

TEST_F(SecurityCopyTest, DirectoryDefaultAclIsCarriedAndReplaced) {
    m_tree.MakeDir("src-with", 0750);
    m_tree.MakeDir("src-without", 0750);
    SetXattr(m_tree.Path("src-with"), kDefaultAcl, kSampleAcl);
    struct Row {
        const char* source;
        bool destHadDefault;
    };
    // The first row needs a default list added, the second needs one removed: there the source has
    // none, and both sides must read as nullopt.
    for (const Row row : {Row{"src-with", false}, Row{"src-without", true}}) {
        SCOPED_TRACE(row.source);
        const std::string dst = m_tree.Path(std::string("dst-") + row.source);
        // Made with 0700, so the 0750 expected below shows that the mode was carried too.
        m_tree.MakeDir(std::string("dst-") + row.source, 0700);
        if (row.destHadDefault) SetXattr(dst, kDefaultAcl, kSampleAcl);

        Rig rig;
        rig.engine.Reset(test::CopyingSecurity());
        EXPECT_TRUE(rig.engine.CopySecurity(m_tree.Path(row.source), dst).ok());
        EXPECT_EQ(GetXattr(dst, kDefaultAcl), GetXattr(m_tree.Path(row.source), kDefaultAcl));
        EXPECT_EQ(Lstat(dst).st_mode & 07777, 0750u);
    }
}

TEST_F(SecurityCopyTest, OptionOffChangesNothing) {
    MakeRichSource("src");
    m_tree.WriteFile("dst", "content", 0600);
    const std::string dst = m_tree.Path("dst");

    Rig rig;
    // Without the Reset the engine keeps its default options. The call still reports success, so
    // the checks on the file are what show that nothing was done.
    EXPECT_TRUE(rig.engine.CopySecurity(m_tree.Path("src"), dst).ok());
    const struct stat st = Lstat(dst);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(GetXattr(dst, kAccessAcl).has_value());
    EXPECT_FALSE(GetXattr(dst, kLabel).has_value());
}

TEST_F(SecurityCopyTest, SourceThatGivesNothingWritesNothing) {
    m_tree.WriteFile("dst", "content", 0600);
    Rig rig;
    rig.engine.Reset(test::CopyingSecurity());
    // A source that does not exist counts as success, not as an error, and the destination keeps
    // its mode.
    EXPECT_TRUE(rig.engine.CopySecurity(m_tree.Path("gone"), m_tree.Path("dst")).ok());
    EXPECT_EQ(Lstat(m_tree.Path("dst")).st_mode & 07777, 0600u);
}

TEST_F(SecurityCopyTest, LinkOwnerTravelsToTheLinkItself) {
    m_tree.WriteFile("target", "t", 0644);
    m_tree.MakeLink("target", "src");
    m_tree.MakeLink("target", "dst");
    ASSERT_EQ(::lchown(m_tree.Path("src").c_str(), kOtherUid, kOtherGid), 0);

    Rig rig;
    rig.engine.Reset(test::CopyingSecurity());
    EXPECT_TRUE(rig.engine.CopySecurity(m_tree.Path("src"), m_tree.Path("dst")).ok());
    EXPECT_EQ(Lstat(m_tree.Path("dst")).st_uid, kOtherUid);
    EXPECT_EQ(Lstat(m_tree.Path("dst")).st_gid, kOtherGid);
    // A call that followed the link would have given the target to 4321 and left the link with
    // root.
    const struct stat target = Lstat(m_tree.Path("target"));
    EXPECT_EQ(target.st_uid, 0u);
    EXPECT_EQ(target.st_mode & 07777, 0644u);
}

TEST_F(SecurityCopyTest, RefusedOwnerEndsAtOnce) {
    ::chmod(m_tree.Root().c_str(), 0755);
    MakeRichSource("src");
    // Also takes setuid away. The mode now differs from the destination's 0644, so a mode copied
    // by mistake would be seen.
    ASSERT_EQ(::chmod(m_tree.Path("src").c_str(), 0754), 0);  // readable by 65534 through "other"
    m_tree.WriteFile("dst", "content", 0644);
    // The child owns the destination and could change its mode and list. Only giving the file away
    // is refused to it, so an unchanged mode and list show that the copy stopped there.
    ASSERT_EQ(::chown(m_tree.Path("dst").c_str(), kNobody, kNobody), 0);
    const std::string src = m_tree.Path("src");
    const std::string dst = m_tree.Path("dst");

    // An empty text means that all went as expected; anything else says what differed and is shown
    // by the check in the parent.
    const std::string report = AsNobody([&]() -> std::string {
        Rig rig;
        rig.engine.Reset(test::CopyingSecurity());
        const SysStatus copied = rig.engine.CopySecurity(src, dst);
        if (copied.code() != EPERM) return "result " + copied.ToString();
        // The failure must name the destination, since that is where the owner was refused.
        if (copied.path() != dst) return "failure named " + copied.path();
        return {};
    });
    EXPECT_EQ(report, "");
    // Nothing after the owner was tried: no access list, the mode as it was.
    EXPECT_FALSE(GetXattr(dst, kAccessAcl).has_value());
    EXPECT_EQ(Lstat(dst).st_mode & 07777, 0644u);
    // The group was not changed on its own either.
    EXPECT_EQ(Lstat(dst).st_gid, kNobody);
}

TEST_F(SecurityCopyTest, FileCopyAndDirectorySyncCarryIt) {
    MakeRichSource("src/file");
    m_tree.MakeDir("src/dir", 0750);
    ASSERT_EQ(::chown(m_tree.Path("src/dir").c_str(), kOtherUid, kOtherGid), 0);
    SetXattr(m_tree.Path("src/dir"), kDefaultAcl, kSampleAcl);
    // Only the parent folder is made; the file and dst/dir have to be created by the two calls
    // below.
    m_tree.MakeDir("dst");

    Rig rig;
    rig.engine.Reset(test::CopyingSecurity());
    EXPECT_EQ(rig.engine.CopyOneFile(m_tree.Path("src/file"), m_tree.Path("dst/file")), 1);
    EXPECT_EQ(rig.engine.SyncDirectory(m_tree.Path("src/dir"), m_tree.Path("dst/dir")), 1);
    // A refused step could have led to a question, so an empty list confirms that both calls went
    // through without one.
    EXPECT_TRUE(rig.prompt.Questions().empty());

    const struct stat file = Lstat(m_tree.Path("dst/file"));
    EXPECT_EQ(file.st_uid, kOtherUid);
    EXPECT_EQ(file.st_mode & 07777, 04750u);
    EXPECT_EQ(GetXattr(m_tree.Path("dst/file"), kAccessAcl), GetXattr(m_tree.Path("src/file"), kAccessAcl));
    EXPECT_EQ(m_tree.ReadFile("dst/file"), "content");

    const struct stat dir = Lstat(m_tree.Path("dst/dir"));
    EXPECT_EQ(dir.st_uid, kOtherUid);
    EXPECT_EQ(dir.st_gid, kOtherGid);
    // The source folder was given a default list above, so equality here means that the list was
    // carried and not that both are missing.
    EXPECT_EQ(GetXattr(m_tree.Path("dst/dir"), kDefaultAcl), GetXattr(m_tree.Path("src/dir"), kDefaultAcl));
}

}  // namespace
}  // namespace tessik
