// The words for a file whose copy a stop cut short: they say what stands at
// the destination now (never an older copy "kept" where there was none) and
// what OK and Cancel do.
#include <string>

#include <gtest/gtest.h>

#include "engine/stopped_copy_text.h"

namespace tessik {
namespace {

TEST(StoppedCopyTextTest, SaysWhatStaysAndWhatEachAnswerDoes) {
    struct Case {
        const char* name;
        FileStep step;
        const char* stays;
    };
    const Case kCases[] = {
        {"nothing stood there", FileStep::Create, "the destination has no copy of this file"},
        {"an older copy", FileStep::Replace, "the older copy at the destination stays as it was"},
        {"a folder in the way", FileStep::ClearAndCreate, "what stands under its name at the destination stays"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string text = StoppedCopyText(LeftByCutShortCopy(c.step));
        EXPECT_NE(text.find(c.stays), std::string::npos) << text;
        EXPECT_NE(text.find("the part copied is removed"), std::string::npos) << text;
        EXPECT_NE(text.find("OK ends the run and names the file among those passed over"), std::string::npos);
        EXPECT_NE(text.find("Cancel ends the run without naming it"), std::string::npos);
        // A terminal shows a line that begins so as the question's reason.
        EXPECT_EQ(text.rfind("The run ", 0), 0u);
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
    EXPECT_EQ(StoppedCopyText(CutShortLeaves::NoCopy).find("older"), std::string::npos);
}

}  // namespace
}  // namespace tessik
