/*
 * Builds names for partial files that can later be recognised by key alone, with no list of them
 * kept. A name holds a 64-bit number and that number's keyed hash, both in hex; checking it means
 * hashing the number again and comparing. The key converts to text and back, so names can still be
 * recognised wherever the same key is restored.
 */
#include "temporary_name.h"

#include <cstdio>
#include <random>

namespace tessik {
namespace {

constexpr char kPrefix[] = ".tessik~";
constexpr char kSuffix[] = ".part";
// The terminating null is not counted: 8 for the prefix, 5 for the suffix, so a full name has 8 +
// 32 + 5 = 45 characters.
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
constexpr std::size_t kDigits = 16;  // of the number, and of its signature

std::uint64_t RandomWord() {
    std::random_device device;
    // The cast comes before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::uint64_t ProcessSeed() {
    // Drawn once, on the first call, so within a process names under one key differ by salt alone.
    static const std::uint64_t seed = RandomWord();
    return seed;
}

// `bits` must be 1 to 63; 0 would shift right by 64, which is undefined.
std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// SipHash-2-4 of one 64-bit word, taken as its 8 little-endian bytes.
std::uint64_t SipHash(const TemporaryKey& key, std::uint64_t word) {
    std::uint64_t v0 = key.m_nLow ^ 0x736f6d6570736575ull;
    std::uint64_t v1 = key.m_nHigh ^ 0x646f72616e646f6dull;
    std::uint64_t v2 = key.m_nLow ^ 0x6c7967656e657261ull;
    std::uint64_t v3 = key.m_nHigh ^ 0x7465646279746573ull;
    auto rounds = [&](int count) {
        for (int i = 0; i < count; ++i) {
            v0 += v1;
            v1 = Rotate(v1, 13) ^ v0;
            v0 = Rotate(v0, 32);
            v2 += v3;
            v3 = Rotate(v3, 16) ^ v2;
            v0 += v3;
            v3 = Rotate(v3, 21) ^ v0;
            v2 += v1;
            v1 = Rotate(v1, 17) ^ v2;
            v2 = Rotate(v2, 32);
        }
    };
    v3 ^= word;
    rounds(2);
    v0 ^= word;
    const std::uint64_t last = std::uint64_t{8} << 56;  // the length, no bytes left over
    v3 ^= last;
    rounds(2);
    v0 ^= last;
    v2 ^= 0xff;
    rounds(4);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::string Hex(std::uint64_t value) {
    char digits[kDigits + 1];
    // Zero padding keeps the width at 16, which the fixed offsets used in parsing rely on.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

// The 16 lower-case hex digits of `text` from `pos` as a number.
std::optional<std::uint64_t> HexAt(const std::string& text, std::size_t pos) {
    std::uint64_t value = 0;
    // No bounds check here: callers first make sure that 16 characters follow `pos`.
    for (std::size_t i = pos; i < pos + kDigits; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            // Upper-case digits fail too, so each number has one accepted spelling.
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

TemporaryKey NewTemporaryKey() { return {RandomWord(), RandomWord()}; }

std::string KeyText(const TemporaryKey& key) { return Hex(key.m_nHigh) + Hex(key.m_nLow); }

std::optional<TemporaryKey> KeyFromText(const std::string& text) {
    if (text.size() != 2 * kDigits) return std::nullopt;
    const std::optional<std::uint64_t> high = HexAt(text, 0);
    const std::optional<std::uint64_t> low = HexAt(text, kDigits);
    if (!high || !low) return std::nullopt;
    // The text puts the high half first, the initializer the low half.
    return TemporaryKey{*low, *high};
}

std::string MakeTemporaryName(const TemporaryKey& key, std::uint64_t salt) {
    // splitmix64 of the seed and the salt.
    std::uint64_t z = ProcessSeed() + 0x9E3779B97F4A7C15ull * (salt + 1);
    // Each step is reversible modulo 2^64, so different salts give different numbers within one
    // process.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return kPrefix + Hex(z) + Hex(SipHash(key, z)) + kSuffix;
}

bool HasTemporaryForm(const std::string& name) {
    // The 32 characters between prefix and suffix are not examined here.
    return name.size() == kPrefixLength + 2 * kDigits + kSuffixLength && name.compare(0, kPrefixLength, kPrefix) == 0 &&
           name.compare(kPrefixLength + 2 * kDigits, kSuffixLength, kSuffix) == 0;
}

bool IsTemporaryName(const TemporaryKey& key, const std::string& name) {
    // Must come first: it fixes the length that both HexAt calls depend on.
    if (!HasTemporaryForm(name)) return false;
    const std::optional<std::uint64_t> number = HexAt(name, kPrefixLength);
    const std::optional<std::uint64_t> signature = HexAt(name, kPrefixLength + kDigits);
    return number && signature && SipHash(key, *number) == *signature;
}

}  // namespace tessik
