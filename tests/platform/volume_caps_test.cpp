// What the probe learns of a destination's file system, on the file systems
// themselves: a local folder, and FAT, exFAT and NTFS through their FUSE
// drivers (fuse_volume.h). The probe's scratch folder is gone afterwards, and
// without a scratch name nothing is written.
#include <ostream>
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fuse_volume.h"
#include "support/temp_tree.h"
#include "platform/folder.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

struct Expected {
    const char* what;
    bool local;  // a folder of the test's own disk, not a FUSE volume
    test::FuseKind kind;
    bool foldsCase;
    int timeGrain;
    std::uint64_t largestFile;
    bool keepsModes;
    bool keepsHoles;
    bool hardLinks;
    bool windowsNames;
    bool shortNames;  // fusefat writes short names but never finds a file by one
};

// Names the row in the test's name, the same in every build.
void PrintTo(const Expected& row, std::ostream* os) { *os << row.what; }

class VolumeCapsTest : public ::testing::TestWithParam<Expected> {};

TEST_P(VolumeCapsTest, ProbeLearnsWhatTheFileSystemKeeps) {
    const Expected& e = GetParam();
    test::TempTree local;
    std::unique_ptr<test::FuseVolume> volume;
    std::string root = local.Root();
    if (!e.local) {
        volume = std::make_unique<test::FuseVolume>(e.kind);
        if (!volume->WhyNot().empty()) GTEST_SKIP() << volume->WhyNot();
        root = volume->Root();
    }
    CFolder folder;
    ASSERT_TRUE(folder.OpenRoot(root).ok());
    const VolumeCaps caps = ProbeVolume(folder, ".probe-scratch");
    EXPECT_EQ(caps.m_bFoldsCase, e.foldsCase);
    EXPECT_EQ(caps.m_nTimeGrain, e.timeGrain);
    EXPECT_EQ(caps.m_nLargestFile, e.largestFile);
    EXPECT_EQ(caps.m_bKeepsModes, e.keepsModes);
    EXPECT_EQ(caps.m_bKeepsHoles, e.keepsHoles);
    EXPECT_EQ(caps.m_bHardLinks, e.hardLinks);
    EXPECT_EQ(caps.m_bWindowsNames, e.windowsNames);
    EXPECT_EQ(caps.m_bShortNames, e.shortNames);
    EXPECT_TRUE(Names(root).empty()) << "the scratch folder was left";

    // Without a scratch name the probe writes nothing; it still sees the
    // folding in the folder's own entries.
    const std::string name = root + "/Marker";
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    const VolumeCaps looked = ProbeVolume(folder, "");
    EXPECT_EQ(looked.m_bFoldsCase, e.foldsCase);
    EXPECT_EQ(Names(root), std::vector<std::string>{"Marker"});
    rmdir(name.c_str());
}

constexpr std::uint64_t kNoLimit = UINT64_MAX;

INSTANTIATE_TEST_SUITE_P(
    FileSystems, VolumeCapsTest,
    ::testing::Values(
        Expected{"Local", true, test::FuseKind::Fat, false, 1, kNoLimit, true, true, true, false, false},
        Expected{"Fat", false, test::FuseKind::Fat, true, 2, 0xFFFFFFFFull, false, false, false, true, false},
        Expected{"Exfat", false, test::FuseKind::Exfat, true, 1, kNoLimit, false, false, false, true, false},
        Expected{"Ntfs", false, test::FuseKind::Ntfs, false, 1, kNoLimit, false, true, true, true, false}),
    [](const ::testing::TestParamInfo<Expected>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tessik
