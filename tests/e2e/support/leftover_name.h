#pragma once
// Leftovers of an interrupted run, made by hand for a test: the name of a
// temporary that a run of Tessik into a destination could have left there.
#include <cstdint>
#include <string>

namespace tessik::e2e {

// A temporary's name as a run into the folder `dest` signs it (the
// destination's own key, given to it here where it has none and its file
// system keeps one; else the common key). `n` tells names apart.
std::string LeftoverName(const std::string& dest, std::uint64_t n);

}  // namespace tessik::e2e
