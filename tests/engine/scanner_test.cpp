// The scanner on real temporary trees: job order, counters, skip rules, the
// up-to-date rule, the scale and unreadable folders.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/run.h"
#include "support/as_nobody.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::TempTree;

// Builds small source and destination trees on disk, scans one into a queue of jobs and checks
// what the scan left behind: the jobs, the report's counters and lists, and the byte total with
// its scale. Nothing is copied here, so the job queue is the scan's whole effect and the
// destination serves only for comparison. Taking the jobs drains the queue, so a test reads them
// once into a local and compares against that. A test that scans repeatedly, or in a child under
// another user, resets the engine before the scan.
class ScannerTest : public ::testing::Test {
protected:
    ScannerTest() : m_engine(m_prompt) {
        m_tree.MakeDir("src");
        m_tree.MakeDir("dst");
    }

    // Passes on ScanTree's result: 1 when the root could be listed, even if it was empty or the
    // scan was stopped, 0 when it could not.
    int Scan() { return m_engine.ScanTree(Src(""), Dst("")); }
    // An empty name gives the root without a trailing slash. JobNames relies on that: it cuts off
    // exactly the root's length, which leaves the slash at the front of the relative path.
    std::string Src(const std::string& rel) const { return rel.empty() ? m_tree.Path("src") : m_tree.Path("src/" + rel); }
    std::string Dst(const std::string& rel) const { return rel.empty() ? m_tree.Path("dst") : m_tree.Path("dst/" + rel); }

    // Takes jobs in queue order until TakeJob reports none left. A second call without a new scan
    // gives an empty list.
    std::vector<CopyJob> Jobs() {
        std::vector<CopyJob> jobs;
        CopyJob job;
        while (m_engine.TakeJob(job)) jobs.push_back(job);
        return jobs;
    }

    // The jobs as "type:relative source path", for readable comparisons.
    std::vector<std::string> JobNames() {
        std::vector<std::string> names;
        const std::string root = Src("");
        for (const CopyJob& job : Jobs()) {
            // With the root at /t/src, the job path /t/src/a/f1 becomes /a/f1. The root itself
            // leaves an empty string, which is shown as a single slash.
            std::string rel = job.m_strSource.substr(root.size());
            // Indexed by the numeric value of the job type, so the texts must stay in the order of
            // the enum's values, and a further type needs its text here.
            static const char* kTypes[] = {"enter", "copy", "mkdir"};
            names.push_back(std::string(kTypes[static_cast<int>(job.m_type)]) + ":" + (rel.empty() ? "/" : rel));
        }
        return names;
    }

    // Compares whole strings, so "copy:/big" is not satisfied by "copy:/big-changed".
    bool Queued(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    TempTree m_tree;
    test::ScriptedPrompt m_prompt;
    // Constructed from m_prompt, so it has to stay declared after it: members are built in order
    // of declaration.
    test::RoutineRun m_engine;
};

// The root gets an enter job but no mkdir, unlike the folders below it.
TEST_F(ScannerTest, EmptySourceQueuesOnlyItsOwnEnterDir) {
    EXPECT_EQ(Scan(), 1);
    const std::vector<CopyJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].m_type, JobEnterDir);
    EXPECT_EQ(jobs[0].m_strSource, Src(""));
    EXPECT_EQ(jobs[0].m_strDest, Dst(""));
    EXPECT_TRUE(m_engine.Report().m_unreadableDirs.empty());
}

// An unlistable root leaves not even its enter job; the failure shows only in the result 0 and in
// the report, which keeps the path and the errno.
TEST_F(ScannerTest, MissingSourceQueuesNothingAndIsRecorded) {
    EXPECT_EQ(m_engine.ScanTree(m_tree.Path("nowhere"), Dst("")), 0);
    EXPECT_TRUE(Jobs().empty());
    const auto unreadable = m_engine.Report().m_unreadableDirs;
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].m_strPath, m_tree.Path("nowhere"));
    EXPECT_EQ(unreadable[0].m_nError, ENOENT);
}

// The order among siblings is left unchecked, since a file system may list a folder's entries in
// any order. Only the nesting is fixed.
TEST_F(ScannerTest, JobsComeInDepthFirstPreOrder) {
    for (const char* dir : {"a", "a/deep", "b"}) m_tree.MakeDir(std::string("src/") + dir);
    for (const char* file : {"top1", "top2", "a/f1", "a/f2", "a/deep/g", "b/h"})
        m_tree.WriteFile(std::string("src/") + file, "x");

    Scan();
    const std::vector<std::string> names = JobNames();
    ASSERT_EQ(names.size(), 1u + 3 * 2 + 6);  // root enter, mkdir+enter per folder, one copy per file
    EXPECT_EQ(names[0], "enter:/");

    // Every folder's mkdir is directly followed by its enter, and everything
    // below it follows in one unbroken block.
    for (const std::string dir : {"/a", "/a/deep", "/b"}) {
        SCOPED_TRACE(dir);
        auto mkdir = std::find(names.begin(), names.end(), "mkdir:" + dir);
        ASSERT_NE(mkdir, names.end());
        // Guards the dereference below and also keeps mkdir + 2 from passing the end.
        ASSERT_NE(mkdir + 1, names.end());
        EXPECT_EQ(*(mkdir + 1), "enter:" + dir);
        // The colon ties the match to the start of the path and the final slash leaves out the
        // folder's own jobs. For /a this accepts mkdir:/a/deep and copy:/a/f1, but not enter:/a.
        auto inside = [&](const std::string& n) { return n.find(":" + dir + "/") != std::string::npos; };
        const auto count = std::count_if(names.begin(), names.end(), inside);
        // Looks only at as many entries after the enter as lie inside the folder in total. For /a
        // that is five: two files, the mkdir and enter of deep, and its file g. One foreign job
        // among them would push an inside job out of the window and make the count fall short. The
        // min keeps the window within the list.
        const auto block = std::count_if(mkdir + 2, std::min(mkdir + 2 + count, names.end()), inside);
        EXPECT_EQ(block, count);
    }
    // Six files of one byte each, so all three totals are 6; folders are not counted as checked.
    EXPECT_EQ(m_engine.Report().m_nChecked, 6);
    EXPECT_EQ(m_engine.Report().m_nToCopy, 6);
    EXPECT_EQ(m_engine.Progress().m_nBytesTotal, 6);
}

// The byte total at the end is 35: 25 for .hidden, 1 for target, 3 for the reserved names and 6
// for [dvd]lower/inside. The file in [DVD]disc adds nothing, because its folder is never listed.
TEST_F(ScannerTest, SkipRules) {
    m_tree.MakeDir("src/[DVD]disc");
    m_tree.WriteFile("src/[DVD]disc/inside", "never listed");
    m_tree.MakeDir("src/[dvd]lower");
    m_tree.WriteFile("src/[dvd]lower/inside", "listed");
    m_tree.WriteFile("src/.hidden", "hidden files are mirrored");
    m_tree.WriteFile("src/target", "t");
    m_tree.MakeLink("target", "src/link-to-file");
    m_tree.MakeLink("[dvd]lower", "src/link-to-dir");
    m_tree.MakeLink("missing", "src/dangling");
    m_tree.MakeFifo("src/fifo");
    for (const char* reserved : {"aux", "CON", "nul"}) m_tree.WriteFile(std::string("src/") + reserved, "r");

    Scan();
    const std::vector<std::string> names = JobNames();

    struct Case {
        const char* job;
        bool queued;
    };
    // The false rows matter as much as the true ones: they prove that a job is absent, which a
    // check of the queued jobs alone would miss.
    const Case cases[] = {
        {"mkdir:/[DVD]disc", true},          // mirrored as a folder ...
        {"enter:/[DVD]disc", false},         // ... but never listed
        {"copy:/[DVD]disc/inside", false},
        {"enter:/[dvd]lower", true},         // the marker is case-sensitive
        {"copy:/[dvd]lower/inside", true},
        {"copy:/.hidden", true},
        {"copy:/link-to-file", true},        // links are mirrored as links
        {"copy:/link-to-dir", true},         // ... never followed
        {"enter:/link-to-dir", false},
        {"copy:/dangling", true},
        {"copy:/fifo", false},               // special files are never opened
        {"copy:/aux", true},                 // device names are reserved only on Windows
        {"copy:/CON", true},
        {"copy:/nul", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        EXPECT_EQ(Queued(names, c.job), c.queued);
    }
    // Files examined: .hidden, target, three links, three reserved names, [dvd]lower/inside.
    EXPECT_EQ(m_engine.Report().m_nChecked, 9);
    // The pipe is reported by its source path, but counts neither as checked nor as a job.
    EXPECT_EQ(m_engine.Report().m_specialFiles, std::vector<std::string>{Src("fifo")});
    // Link target texts are not bytes to copy.
    EXPECT_EQ(m_engine.Progress().m_nBytesTotal, 25 + 1 + 3 * 1 + 6);
}

TEST(ReservedNameTest, WholeNameWithoutRegardToCase) {
    struct Case {
        const char* name;
        int reserved;
    };
    // The numbered names stop at COM4 and LPT3, so COM5 and LPT4 count as ordinary. An extension
    // or a prefix also makes a name ordinary, because the whole name must match.
    const Case cases[] = {
        {"CON", 1}, {"con", 1}, {"Con", 1}, {"clock$", 1}, {"LPT3", 1}, {"com4", 1},
        {"CON.txt", 0}, {"COM5", 0}, {"LPT4", 0}, {"CO", 0}, {"", 0}, {"xCON", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run::IsReservedName(c.name), c.reserved);
    }
}

// A destination is kept when it is of the same kind and size and, in whole seconds, not older than
// the source.
TEST_F(ScannerTest, UpToDateRuleComparesKindSizeAndWholeSeconds) {
    constexpr std::int64_t kTime = 1'700'000'000;
    struct Case {
        const char* name;
        const char* destContent;  // nullptr: a folder stands at the destination
        std::int64_t destTime;
        bool queued;
    };
    // Each row isolates one cause. The other-size destination is five seconds newer, so only its
    // size can get it queued, and the row with other content shows that content is not compared.
    const Case cases[] = {
        {"same-second", "12345", kTime, false},        // source has a fraction, destination none
        {"dest-newer", "12345", kTime + 1, false},
        {"dest-older", "12345", kTime - 1, true},
        {"other-size", "1234", kTime + 5, true},
        {"same-size-other-content", "abcde", kTime, false},
        {"folder-in-the-way", nullptr, kTime, true},
        {"missing", "", 0, true},
    };
    for (const Case& c : cases) {
        m_tree.WriteFile(std::string("src/") + c.name, "12345");
        // Times are set after the content, since writing would move them to now. The source lies
        // 0.9 s into its second: if fractions counted, the same-second destination would be older
        // and the file would be queued.
        m_tree.SetTimes(std::string("src/") + c.name, kTime, 900'000'000);
        // This row has no destination at all, so its content and time columns go unused.
        if (std::string(c.name) == "missing") continue;
        if (c.destContent) {
            m_tree.WriteFile(std::string("dst/") + c.name, c.destContent);
        } else {
            m_tree.MakeDir(std::string("dst/") + c.name);
        }
        m_tree.SetTimes(std::string("dst/") + c.name, c.destTime);
    }
    Scan();
    const std::vector<std::string> names = JobNames();
    int queued = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Queued(names, std::string("copy:/") + c.name), c.queued);
        // Adds up the expected copies from the table, four of the seven rows, while m_nChecked
        // counts all seven files.
        queued += c.queued;
    }
    EXPECT_EQ(m_engine.Report().m_nChecked, static_cast<int>(std::size(cases)));
    EXPECT_EQ(m_engine.Report().m_nToCopy, queued);
}

TEST_F(ScannerTest, KindsMustMatch) {
    // A file where the source has a folder gets a mkdir; a file where the
    // source has a link (same size, newer) is no copy of it.
    m_tree.MakeDir("src/dir");
    m_tree.WriteFile("dst/dir", "file");
    // The size of a link is the length of its target text, here 3, the same as the file "abc" at
    // the destination.
    m_tree.MakeLink("abc", "src/link");
    m_tree.WriteFile("dst/link", "abc");
    // A time in the year 2096 makes the destination newer than the link just made, which leaves
    // the kind as the only difference.
    m_tree.SetTimes("dst/link", 4'000'000'000);

    Scan();
    const std::vector<std::string> names = JobNames();
    EXPECT_TRUE(Queued(names, "mkdir:/dir"));
    EXPECT_TRUE(Queued(names, "copy:/link"));
}

TEST_F(ScannerTest, UpToDateLargeFileIsNotQueuedAgain) {
    constexpr std::uint64_t kFourGiB = 4ull << 30;
    m_tree.WriteSparseFile("src/big", kFourGiB + 1);
    m_tree.WriteSparseFile("dst/big", kFourGiB + 1);
    m_tree.SetTimes("src/big", 1'600'000'000);
    m_tree.SetTimes("dst/big", 1'600'000'000);
    m_tree.WriteSparseFile("src/big-changed", kFourGiB + 1);
    // 4 GiB + 1 is 4'294'967'297, whose low 32 bits are 1. A size cut to 32 bits would equal this
    // one and, with equal times, the file would pass as up to date.
    m_tree.WriteSparseFile("dst/big-changed", 1);  // same low 32 bits of the size
    m_tree.SetTimes("src/big-changed", 1'600'000'000);
    m_tree.SetTimes("dst/big-changed", 1'600'000'000);

    Scan();
    const std::vector<std::string> names = JobNames();
    EXPECT_FALSE(Queued(names, "copy:/big"));
    EXPECT_TRUE(Queued(names, "copy:/big-changed"));
    EXPECT_EQ(m_engine.Progress().m_nBytesTotal, static_cast<std::int64_t>(kFourGiB + 1));
}

TEST_F(ScannerTest, ScaleKeepsTheTotalBelowTheBarLimit) {
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::int64_t scale;
    };
    // The first two rows sit on either side of the switch: 134'217'726 keeps scale 1, one byte
    // more gets 2. For 1 GiB a scale of 8 would still give 134'217'728, more than the second row
    // allows unscaled, so it takes 16, which gives 67'108'864. An empty total keeps scale 1.
    const Case cases[] = {
        {{134'217'726}, 1},
        {{134'217'727}, 2},
        {{512u << 20, 512u << 20}, 16},  // a total of exactly 1 GiB
        {{0}, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        TempTree tree;
        tree.MakeDir("src");
        int i = 0;
        for (std::uint64_t size : c.sizes) tree.WriteSparseFile("src/f" + std::to_string(i++), size);
        // Clears the total and scale of the case before, which would otherwise add to this one.
        m_engine.Reset({});
        m_engine.ScanTree(tree.Path("src"), tree.Path("dst"));
        EXPECT_EQ(m_engine->m_nScale.load(), c.scale);
        EXPECT_LT(m_engine.Progress().m_nBytesTotal / m_engine->m_nScale.load(), Run::kScaleLimit);
        ++n;
    }
}

// The bytes e9, ff and fe form no valid UTF-8 here, so any conversion on the way would change the
// paths. Job 0 is the root's enter, job 1 the file.
TEST_F(ScannerTest, NameThatIsNotUtf8IsKeptByteForByte) {
    const std::string name = "caf\xe9-\xff\xfe";
    m_tree.WriteFile("src/" + name, "bytes");
    Scan();
    const std::vector<CopyJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].m_strSource, Src(name));
    EXPECT_EQ(jobs[1].m_strDest, Dst(name));
}

// The request is made before the scan. The root is still opened and its enter queued, hence the
// result 1, but neither entry below it is examined.
TEST_F(ScannerTest, StopRequestEndsTheScanAtTheNextEntry) {
    m_tree.WriteFile("src/a", "1");
    m_tree.MakeDir("src/b");
    m_engine.RequestStop();
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(JobNames(), std::vector<std::string>{"enter:/"});
    EXPECT_EQ(m_engine.Report().m_nChecked, 0);
}

// The child, an unprivileged user, reports what it queued.
TEST_F(ScannerTest, UnreadableFolderIsRecordedAndTheScanGoesOn) {
    m_tree.WriteFile("src/first", "1");
    m_tree.MakeDir("src/locked");
    m_tree.WriteFile("src/locked/secret", "s");
    m_tree.MakeDir("src/later");
    m_tree.WriteFile("src/later/after", "2");
    m_tree.WriteFile("src/last", "3");
    // The other user must be able to pass through the tree's root to reach src.
    chmod(m_tree.Root().c_str(), 0755);
    // Root is not held back by mode bits, which is why the scan has to run as another user.
    chmod(m_tree.Path("src/locked").c_str(), 0000);

    // The results come back as text because the scan happens in the child; the engine on this side
    // never sees those jobs.
    const std::string report = test::AsNobody([&] {
        m_engine.Reset({});
        m_engine.ScanTree(Src(""), Dst(""));
        std::string lines;
        for (const std::string& n : JobNames()) lines += n + "\n";
        for (const UnreadableDir& u : m_engine.Report().m_unreadableDirs)
            lines += "unreadable:" + u.m_strPath + ":" + std::to_string(u.m_nError) + "\n";
        return lines;
    });
    // Gives the mode back before any check, so that the folder can be listed again when the tree
    // is removed.
    chmod(m_tree.Path("src/locked").c_str(), 0755);

    // The newline at the end makes each text match up to the end of its line.
    for (const char* expected : {"copy:/first\n", "mkdir:/locked\n", "copy:/later/after\n", "copy:/last\n"}) {
        SCOPED_TRACE(expected);
        EXPECT_NE(report.find(expected), std::string::npos) << report;
    }
    // The folder's mkdir is queued, but its enter is not: it is found unreadable before that job
    // is made.
    EXPECT_EQ(report.find("enter:/locked\n"), std::string::npos) << report;
    EXPECT_NE(report.find("unreadable:" + Src("locked") + ":" + std::to_string(EACCES)), std::string::npos) << report;
}

}  // namespace
}  // namespace tessik
