#pragma once
// What the folder picker does to the texts around the dialog: the start
// folder taken from a field, and the chosen folder put back into it.
#include <string>

namespace tessik {

// Which separators a chosen path loses at its end: Windows paths end in
// "\" only where the shell says so ("C:\"); on Linux "/" is the separator.
enum class PathSyntax { Windows, Posix };

// The start folder as the picker selects it: trailing white space (space,
// tab, line feed, vertical tab, form feed, carriage return) goes, then one
// trailing "\" or "/". Only one separator goes, so "a\\" keeps one.
std::string NormaliseInitialFolder(std::string text);

// The chosen folder as it goes into the field: every trailing blank, tab and
// backslash goes (and slash, for Posix), so a drive root "C:\" becomes "C:".
// A path made only of separators (the Linux root) keeps one rather than
// becoming empty, which would make "COPY" do nothing.
std::string TrimChosenPath(std::string path, PathSyntax syntax);

}  // namespace tessik
