#include "picker_paths.h"

namespace tessik {
namespace {

// The texts are UTF-8 (or the file system's bytes): every byte of a
// multibyte character is 0x80 or above, so stepping back byte by byte never
// takes the trail byte of a character for a separator or a blank.
bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsTrimmed(char c, PathSyntax syntax) {
    return c == ' ' || c == '\t' || c == '\\' || (syntax == PathSyntax::Posix && c == '/');
}

bool IsSeparator(char c, PathSyntax syntax) { return c == '\\' || (syntax == PathSyntax::Posix && c == '/'); }

}  // namespace

std::string NormaliseInitialFolder(std::string text) {
    while (!text.empty() && IsTrailingSpace(text.back())) text.pop_back();
    if (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
    return text;
}

std::string TrimChosenPath(std::string path, PathSyntax syntax) {
    std::string text = path;
    while (!text.empty() && IsTrimmed(text.back(), syntax)) text.pop_back();
    if (text.empty() && !path.empty() && IsSeparator(path.front(), syntax)) return std::string(1, path.front());
    return text;
}

}  // namespace tessik
