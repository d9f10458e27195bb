// The end-of-run report's text.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file_exception.h"
#include "ui_logic/run_report.h"

namespace tessik {
namespace {

TEST(RunReport, NothingToTellIsEmpty) { EXPECT_EQ(RunReportText({}, {}), ""); }

// An errno value is told in the system's words and -1 as the bare number. A blank line parts the
// unreadable entries from those passed over.
TEST(RunReport, NamesEachEntryWithTheSystemsReason) {
    const std::string text = RunReportText({{"/src/locked", EACCES}, {"/src/odd", -1}}, {"/src/fifo"});
    EXPECT_EQ(text, ReportPhrases().m_strUnreadable + "\n/src/locked (" + SystemErrorText(EACCES) + ")" +
                        "\n/src/odd (-1)" + "\n\n" + ReportPhrases().m_strPassedOver + "\n/src/fifo");
}

// Of 25 entries /p0 to /p19 are listed, and the last listed line carries the rest: 25 - 20 = 5.
TEST(RunReport, LongListsSayHowManyMore) {
    std::vector<std::string> passed;
    for (int i = 0; i < 25; ++i) passed.push_back("/p" + std::to_string(i));
    ReportPhrases phrases;
    phrases.m_strPassedOver = "Skipped:";
    phrases.m_strMore = " (+%1)";
    const std::string text = RunReportText({}, passed, phrases);
    // Searching backwards from position 0 can match only at the very start of the text.
    EXPECT_EQ(text.rfind("Skipped:\n/p0\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n/p19 (+5)"), std::string::npos) << text;
    EXPECT_EQ(text.find("/p20"), std::string::npos) << text;

    // Exactly as many entries as are shown leave none over, so the suffix must not appear.
    passed.resize(kReportShown);
    EXPECT_EQ(RunReportText({}, passed, phrases).find("(+"), std::string::npos);
}

}  // namespace
}  // namespace tessik
