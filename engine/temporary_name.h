#pragma once
// The names under which a file, a link or a folder is made in its
// destination folder before it is renamed to its real name: hidden (a
// leading "."), recognisably Tessik's own, and signed with a key that the
// destination keeps (its own, or the common one where it can keep none):
//
//   .tessik~<16 hex digits: a fresh number><16 hex digits: its signature>.part
//
// A run removes as an interrupted run's leftover only a name that carries
// its destination's signature. Any other name, however alike, is a user's
// entry: one made by hand, or a temporary of another destination that was
// copied in, is mirrored and purged like every other.
#include <cstdint>
#include <optional>
#include <string>

namespace tessik {

// 128 bits, the key of a keyed hash (SipHash-2-4).
struct TemporaryKey {
    std::uint64_t m_nLow = 0;
    std::uint64_t m_nHigh = 0;
    bool operator==(const TemporaryKey&) const = default;
};

// The key of a destination that can keep none of its own (its file system
// keeps no extended attributes): the signature then tells Tessik's names
// from names made by hand, though not one destination's from another's.
inline constexpr TemporaryKey kCommonTemporaryKey{0x74657373696b2d74ull, 0x656d706f72617279ull};

// A fresh random key for a destination that has none yet.
TemporaryKey NewTemporaryKey();
// The key as a destination keeps it (32 hex digits), and back; nullopt for
// text that is no key.
std::string KeyText(const TemporaryKey& key);
std::optional<TemporaryKey> KeyFromText(const std::string& text);

// A fresh temporary name signed with `key`. `salt` varies it from one call
// to the next: distinct salts give distinct names within a process, and two
// processes differ by their seeds.
std::string MakeTemporaryName(const TemporaryKey& key, std::uint64_t salt);

// True for a name that MakeTemporaryName could have made with `key`.
bool IsTemporaryName(const TemporaryKey& key, const std::string& name);
// True for a name of the temporaries' form, whatever its signature: the
// cheap test that comes before IsTemporaryName.
bool HasTemporaryForm(const std::string& name);
// The same: whether a name has the form, which says nothing of whose it is.
inline bool IsTemporaryName(const std::string& name) { return HasTemporaryForm(name); }

}  // namespace tessik
