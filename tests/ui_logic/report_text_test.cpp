// The end-of-run report's text.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/sys_status.h"
#include "ui_logic/report_text.h"

namespace tessik {
namespace {

// Checks the text that RunReportText makes from a RunReport: a heading for each kind of entry that
// occurs, its entries on lines of their own, a blank line between the parts, and nothing at all
// for an empty report. Expected headings are taken from ReportPhrases, so a change of wording
// there does not break the tests. WholeRunReportText is compared with it to show where the
// shortened form cuts a long list.
TEST(ReportText, NothingToTellIsEmpty) { EXPECT_EQ(RunReportText(RunReport{}), ""); }

TEST(ReportText, NamesEachEntryWithTheSystemsReason) {
    RunReport report;
    // An errno value is told in the system's words, while -1 is expected as the bare number.
    report.m_unreadableDirs = {{"/src/locked", EACCES}, {"/src/odd", -1}};
    report.m_specialFiles = {"/src/fifo"};
    report.m_passedOverItems = {"/dst/immutable"};
    const ReportPhrases p;
    EXPECT_EQ(RunReportText(report), p.m_strUnreadable + "\n/src/locked (" + SystemErrorText(EACCES) + ")" +
                                         "\n/src/odd (-1)" + "\n\n" + p.m_strSpecial + "\n/src/fifo" + "\n\n" +
                                         p.m_strPassedOver + "\n/dst/immutable");
}

// The entries the destination cannot hold are named with the reason, apart
// from those passed over at a question, and what the run learned of the
// destination follows, as tessik-mirror prints them.
TEST(ReportText, RefusedEntriesWithTheirReasonAndTheDestinationsNotes) {
    RunReport report;
    // Two of these paths also stand in m_refusedEntries. They must be told once, under the refused
    // heading with their reason, which leaves only /dst/locked for the passed-over part.
    report.m_passedOverItems = {"/src/a:b", "/dst/locked", "/src/README.txt"};
    report.m_refusedEntries = {{"/src/a:b", "the file system does not allow :"},
                               {"/src/README.txt", "the destination does not tell README.txt from Readme.txt"}};
    report.m_destNotes = {"the destination does not keep permission bits: they were neither compared nor written"};
    const ReportPhrases p;
    EXPECT_EQ(RunReportText(report), p.m_strRefused + "\n/src/a:b: the file system does not allow :" +
                                         "\n/src/README.txt: the destination does not tell README.txt from Readme.txt" +
                                         "\n\n" + p.m_strPassedOver + "\n/dst/locked" + "\n\n" + p.m_strDestNotes +
                                         "\n" + report.m_destNotes[0]);
    // Notes alone make a report too.
    RunReport notesOnly;
    notesOnly.m_destNotes = {"the destination has no hard links"};
    EXPECT_EQ(RunReportText(notesOnly), p.m_strDestNotes + "\nthe destination has no hard links");
}

TEST(ReportText, LongListsSayHowManyMore) {
    RunReport report;
    // Of /p0 to /p24 the short text shows the first 20, up to /p19, and hands the other 5 to
    // m_fnMore, whose result ends the last line shown.
    for (int i = 0; i < 25; ++i) report.m_specialFiles.push_back("/p" + std::to_string(i));
    ReportPhrases phrases;
    phrases.m_strSpecial = "Skipped:";
    phrases.m_fnMore = [](std::size_t n) { return " (+" + std::to_string(n) + ")"; };
    const std::string text = RunReportText(report, phrases);
    EXPECT_EQ(text.rfind("Skipped:\n/p0\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n/p19 (+5)"), std::string::npos) << text;
    EXPECT_EQ(text.find("/p20"), std::string::npos) << text;

    // The whole report names every one of them, for the window to offer.
    const std::string whole = WholeRunReportText(report, phrases);
    EXPECT_NE(whole.find("\n/p19\n/p20\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("\n/p24"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("(+"), std::string::npos) << whole;

    // At exactly the limit nothing is left over, so there must be no "(+0)" and both forms must be
    // equal. This guards against cutting one entry too early.
    report.m_specialFiles.resize(kReportShown);
    EXPECT_EQ(RunReportText(report, phrases).find("(+"), std::string::npos);
    EXPECT_EQ(WholeRunReportText(report, phrases), RunReportText(report, phrases));
}

}  // namespace
}  // namespace tessik
