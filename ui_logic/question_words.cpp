/*
 * Translates a question line by line: in a Japanese window a line equal to one of the engine's
 * known sentences is replaced, while other lines and all line feeds pass through unchanged.
 */
#include "question_words.h"

#include "engine/stopped_copy_text.h"

namespace tessik {
namespace {

const char* JapaneseStoppedCopy(CutShortLeaves left) {
    switch (left) {
        case CutShortLeaves::NoCopy:
            return "このファイルのコピーが終わる前に停止しました。コピーの途中までの部分は削除しました。"
                   "コピー先にこのファイルはありません。OK で実行を終え、このファイルを飛ばした項目として報告します。"
                   "キャンセルでは報告せずに実行を終えます。";
        case CutShortLeaves::OlderCopy:
            return "このファイルのコピーが終わる前に停止しました。コピーの途中までの部分は削除し、"
                   "コピー先の以前のコピーはそのまま残っています。OK で実行を終え、このファイルを飛ばした項目として"
                   "報告します。キャンセルでは報告せずに実行を終えます。";
        case CutShortLeaves::OtherEntry:
            return "このファイルのコピーが終わる前に停止しました。コピーの途中までの部分は削除し、"
                   "コピー先の同じ名前の項目はそのまま残っています。OK で実行を終え、このファイルを飛ばした項目として"
                   "報告します。キャンセルでは報告せずに実行を終えます。";
    }
    return "";
}

std::string LineInLanguage(const std::string& line, QuestionLanguage language) {
    if (language != QuestionLanguage::Japanese) return line;
    // The whole line must match. Comparing with the engine's own function keeps the match when its
    // wording changes; a new CutShortLeaves value needs an entry here and a case above, or its
    // line stays English.
    for (CutShortLeaves left : {CutShortLeaves::NoCopy, CutShortLeaves::OlderCopy, CutShortLeaves::OtherEntry})
        if (line == StoppedCopyText(left)) return JapaneseStoppedCopy(left);
    return line;
}

}  // namespace

std::string QuestionInLanguage(const std::string& text, QuestionLanguage language) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        out += LineInLanguage(text.substr(start, end == std::string::npos ? std::string::npos : end - start), language);
        // The last piece gets no line feed, so "a\nb" keeps its one, and a text ending in a line
        // feed just adds an empty last piece.
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

}  // namespace tessik
