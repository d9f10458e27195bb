#pragma once
// A digest of a file's bytes as they pass, for checking a copy against what
// was read from its source: XXH3 with 128 bits (xxHash), fast enough to be
// computed beside a copy, and with no second read of the source. Not
// cryptographic: it finds damage, not tampering. One thread per object.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessik {

struct ContentDigest {
    std::uint64_t m_nLow = 0;
    std::uint64_t m_nHigh = 0;
    bool operator==(const ContentDigest&) const = default;
};

class CDigestStream {
public:
    CDigestStream();
    ~CDigestStream();
    CDigestStream(const CDigestStream&) = delete;
    CDigestStream& operator=(const CDigestStream&) = delete;

    void Add(const void* bytes, std::size_t count);
    // `count` zero bytes, as a hole of a file reads.
    void AddZeros(std::uint64_t count);
    // The digest of everything added so far.
    ContentDigest Digest() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace tessik
