#include "content_digest.h"

#include <algorithm>

// Header-only use of the library: the same code on every system, no
// library to link for the Windows build.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tessik {

struct CDigestStream::State {
    XXH3_state_t xxh;
};

CDigestStream::CDigestStream() : m_state(std::make_unique<State>()) { XXH3_128bits_reset(&m_state->xxh); }

CDigestStream::~CDigestStream() = default;

void CDigestStream::Add(const void* bytes, std::size_t count) {
    if (count > 0) XXH3_128bits_update(&m_state->xxh, bytes, count);
}

void CDigestStream::AddZeros(std::uint64_t count) {
    static constexpr unsigned char kZeros[4096] = {};
    while (count > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof kZeros));
        XXH3_128bits_update(&m_state->xxh, kZeros, step);
        count -= step;
    }
}

ContentDigest CDigestStream::Digest() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(&m_state->xxh);
    return {hash.low64, hash.high64};
}

}  // namespace tessik
