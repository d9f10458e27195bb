#pragma once
// The Unicode forms of a name. "café" can be written with one code point for
// the é (composed, NFC, as Linux and Windows programs mostly write it) or
// with an e followed by a combining acute accent (decomposed, NFD, as macOS
// file systems and some NAS shares store it). Both look the same and are
// different bytes; a destination that stores or looks names up in one form
// makes the two one name.
#include <string>

namespace tessik {

// `name` in the canonical decomposed form (NFD); a name that is not valid
// UTF-8 stays as it is.
std::string DecomposedForm(const std::string& name);
// `name` in the canonical composed form (NFC); a name that is not valid
// UTF-8 stays as it is.
std::string ComposedForm(const std::string& name);

}  // namespace tessik
