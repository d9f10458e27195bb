#pragma once
// The blobs in which the security parts travel on POSIX. Each describes
// itself:
//
//   u32 total length | u32 tag ("TS" and the part) | payload
//
// Owner: u32 uid. Group: u32 gid. Discretionary: u32 full mode, u32 length
// + the access ACL in libacl's external form
// (length 0 when the mode says it all), u32 length + the default ACL (length
// 0 when there is none). System: u32 count, then per security.* attribute
// u32 name length + name, u32 value length + value. Numbers are in the
// machine's own byte order: a blob never leaves the process that made it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/security.h"

namespace tessik::posix {

using Bytes = std::vector<unsigned char>;

// Builds a blob: the header first, the total length filled in at the end.
class BlobWriter {
public:
    explicit BlobWriter(SecurityPart part);
    void PutU32(std::uint32_t value);
    // A u32 length, then the bytes.
    void PutBytes(const void* data, std::size_t size);
    Bytes Finish();

private:
    Bytes m_bytes;
};

// Reads a blob back; every read is checked against the blob's own length,
// so a damaged blob fails rather than reading past its end.
class BlobReader {
public:
    // Ok() is false unless the blob is whole and holds `part`.
    BlobReader(const void* buffer, SecurityPart part);
    bool Ok() const { return m_ok; }
    bool GetU32(std::uint32_t& value);
    // A u32 length, then that many bytes, left in the blob.
    bool GetBytes(const unsigned char*& data, std::uint32_t& size);
    // True when everything has been read and nothing failed.
    bool AtEnd() const { return m_ok && m_pos == m_size; }

private:
    bool Fail();

    const unsigned char* m_data;
    std::uint32_t m_size = 0;
    std::uint32_t m_pos = 0;
    bool m_ok = false;
};

}  // namespace tessik::posix
