#include "temporary_name.h"

#include <cstdio>
#include <random>

namespace tessik {
namespace {

constexpr char kPrefix[] = ".tessik~";
constexpr char kSuffix[] = ".part";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
constexpr std::size_t kDigits = 16;

std::uint64_t ProcessSeed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return seed;
}

}  // namespace

std::string MakeTemporaryName(std::uint64_t salt) {
    // splitmix64 of the seed and the salt: distinct salts give distinct names
    // within a process, and two processes differ by their seeds.
    std::uint64_t z = ProcessSeed() + 0x9E3779B97F4A7C15ull * (salt + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    char digits[kDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(z));
    return std::string(kPrefix) + digits + kSuffix;
}

bool IsTemporaryName(const std::string& name) {
    if (name.size() != kPrefixLength + kDigits + kSuffixLength) return false;
    if (name.compare(0, kPrefixLength, kPrefix) != 0) return false;
    if (name.compare(kPrefixLength + kDigits, kSuffixLength, kSuffix) != 0) return false;
    for (std::size_t i = kPrefixLength; i < kPrefixLength + kDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace tessik
