// An engine question in the window's language: the sentence of a file whose
// copy a stop cut short in Japanese in a Japanese window, the path and any
// other line as they are, and English windows as the engine worded it.
#include <string>

#include <gtest/gtest.h>

#include "engine/stopped_copy_text.h"
#include "ui_logic/question_words.h"

namespace tessik {
namespace {

TEST(QuestionWordsTest, KnownSentencesInTheWindowsLanguage) {
    const std::string path = "/dst/日本語/big.bin";
    struct Case {
        const char* name;
        CutShortLeaves left;
        const char* japanese;  // what the Japanese text must say of what stays
    };
    const Case kCases[] = {
        {"no copy", CutShortLeaves::NoCopy, "コピー先にこのファイルはありません"},
        {"older copy", CutShortLeaves::OlderCopy, "以前のコピーはそのまま残っています"},
        {"other entry", CutShortLeaves::OtherEntry, "同じ名前の項目はそのまま残っています"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string question = path + "\n" + StoppedCopyText(c.left);
        EXPECT_EQ(QuestionInLanguage(question, QuestionLanguage::English), question);
        const std::string japanese = QuestionInLanguage(question, QuestionLanguage::Japanese);
        EXPECT_EQ(japanese.rfind(path + "\n", 0), 0u) << japanese;
        EXPECT_NE(japanese.find(c.japanese), std::string::npos) << japanese;
        EXPECT_NE(japanese.find("OK で実行を終え"), std::string::npos) << japanese;
        EXPECT_NE(japanese.find("キャンセルでは報告せずに実行を終えます"), std::string::npos) << japanese;
    }
    // A question the windows have no words for stays as the engine put it.
    const std::string other = "/dst/f Can't Copy File\nNo space left on device";
    EXPECT_EQ(QuestionInLanguage(other, QuestionLanguage::Japanese), other);
    EXPECT_EQ(QuestionInLanguage("", QuestionLanguage::Japanese), "");
}

}  // namespace
}  // namespace tessik
