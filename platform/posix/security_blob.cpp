/*
 * Packs security values into one byte buffer and unpacks them. The writer appends to a vector
 * until Finish hands it over. The reader moves a cursor through the caller's buffer, which must
 * outlive the pointers GetBytes returns.
 */
#include "platform/posix/security_blob.h"

#include <cstring>

namespace tessik::posix {

namespace {

constexpr std::uint32_t kMagic = 0x54530000;  // "TS" in the high half

std::uint32_t Tag(SecurityPart part) { return kMagic | static_cast<std::uint32_t>(part); }

}  // namespace

BlobWriter::BlobWriter(SecurityPart part) {
    PutU32(0);
    PutU32(Tag(part));
}

void BlobWriter::PutU32(std::uint32_t value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    m_bytes.insert(m_bytes.end(), p, p + sizeof value);
}

void BlobWriter::PutBytes(const void* data, std::size_t size) {
    PutU32(static_cast<std::uint32_t>(size));
    const auto* p = static_cast<const unsigned char*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

Bytes BlobWriter::Finish() {
    const auto total = static_cast<std::uint32_t>(m_bytes.size());
    std::memcpy(m_bytes.data(), &total, sizeof total);
    return std::move(m_bytes);
}

BlobReader::BlobReader(const void* buffer, SecurityPart part)
    : m_data(static_cast<const unsigned char*>(buffer)) {
    if (m_data == nullptr) return;
    std::memcpy(&m_size, m_data, sizeof m_size);
    m_pos = sizeof m_size;
    std::uint32_t tag = 0;
    // The size test comes first: with length 3 and m_pos 4, the unsigned subtraction in GetU32
    // would wrap and pass.
    m_ok = m_size >= 2 * sizeof(std::uint32_t) && GetU32(tag) && tag == Tag(part);
}

bool BlobReader::GetU32(std::uint32_t& value) {
    if (m_size - m_pos < sizeof value) return Fail();
    std::memcpy(&value, m_data + m_pos, sizeof value);
    m_pos += sizeof value;
    return true;
}

bool BlobReader::GetBytes(const unsigned char*& data, std::uint32_t& size) {
    // Adding size to m_pos instead could wrap: 12 + 0xFFFFFFFF gives 11, which would pass.
    if (!GetU32(size) || m_size - m_pos < size) return Fail();
    data = m_data + m_pos;
    m_pos += size;
    return true;
}

// Nothing sets m_ok again, so one failed read keeps AtEnd false for good.
bool BlobReader::Fail() {
    m_ok = false;
    return false;
}

}  // namespace tessik::posix
