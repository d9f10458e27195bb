#pragma once
// An engine question in the window's language. The engine words its
// questions in English; the sentences of its own that the windows know in
// Japanese (a file whose copy a stop cut short) are given in Japanese in a
// Japanese window, line by line. Paths and the system's reasons stay as
// they are.
#include <string>

namespace tessik {

enum class QuestionLanguage { English, Japanese };

std::string QuestionInLanguage(const std::string& text, QuestionLanguage language);

}  // namespace tessik
