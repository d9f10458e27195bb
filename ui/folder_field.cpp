/*
 * Turns the text of a folder field into an absolute path or a reason for refusing it.
 * ResolveFolderField tries the forms in turn: empty, file address, other scheme, home folder, then
 * plain path. File addresses go through FromFileAddress, which checks the host, then the path, and
 * decodes the escapes last.
 */
#include "folder_field.h"

#include <optional>

namespace tessik {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%xx" escapes of an address's path as bytes; nothing on a broken escape.
std::optional<std::string> PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: in "a%4" the sign is at 1 and the size is 3, so 1 + 2 >= 3
        // refuses it.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // For example "%C3" gives 12 * 16 + 3 = 195, kept as one raw byte whatever the encoding.
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0') return std::nullopt;  // no path holds a NUL
        out += byte;
        i += 2;
    }
    return out;
}

// Lowers the letters of `text` alone, so `prefix` must be given in lower case.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

// "scheme://" with a scheme of letters, digits, "+", "-" and "." that
// begins with a letter.
bool HasOtherScheme(const std::string& text) {
    const std::size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

FolderField FromFileAddress(const std::string& text) {
    // file:///path, file://localhost/path, and the short form file:/path.
    std::string rest = text.substr(5);  // after "file:"
    if (rest.rfind("//", 0) == 0) {
        rest = rest.substr(2);
        const std::size_t slash = rest.find('/');
        const std::string host = slash == std::string::npos ? rest : rest.substr(0, slash);
        // The size check makes the prefix test a whole match, so "localhost2" is another host.
        const bool thisComputer = host.empty() || (host.size() == 9 && StartsWithNoCase(host, "localhost"));
        if (!thisComputer) return {{}, FolderFieldProblem::OtherHost};
        if (slash == std::string::npos) return {{}, FolderFieldProblem::BadAddress};
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') return {{}, FolderFieldProblem::BadAddress};
    // A query or fragment has no meaning for a folder.
    if (rest.find_first_of("?#") != std::string::npos) return {{}, FolderFieldProblem::BadAddress};
    // Decoded after the search for "?" and "#", so a folder name can still hold them when written
    // as "%3F" and "%23".
    std::optional<std::string> path = PercentDecoded(rest);
    if (!path) return {{}, FolderFieldProblem::BadAddress};
    return {*path, FolderFieldProblem::None};
}

}  // namespace

FolderField ResolveFolderField(const std::string& text, const std::string& home) {
    if (text.empty()) return {};
    if (StartsWithNoCase(text, "file:")) return FromFileAddress(text);
    if (HasOtherScheme(text)) return {{}, FolderFieldProblem::NotLocal};
    if (text == "~") return {home, FolderFieldProblem::None};
    if (text.rfind("~/", 0) == 0) {
        // A home of "/" must not turn "~/x" into "//x".
        const std::string base = (!home.empty() && home.back() == '/') ? home.substr(0, home.size() - 1) : home;
        // substr(1) drops the "~" and keeps the slash, so "~/x" with home "/home/u" gives
        // "/home/u/x".
        return {base + text.substr(1), FolderFieldProblem::None};
    }
    // Empty text has returned above, so text[0] exists. "~user/data" matches neither home form and
    // is refused here as relative.
    if (text[0] != '/') return {{}, FolderFieldProblem::Relative};
    return {text, FolderFieldProblem::None};
}

}  // namespace tessik
