#pragma once
// Windows-only helpers of the tests: what a fixture needs that the layer
// under test must not make for itself (attribute words, times, reparse
// points), made directly with the wide calls on "\\?\" paths, and what tells
// a Wine run from a real Windows one.
#include <cstdint>
#include <string>

namespace tessik::test {

// The UTF-8 path as a wide "\\?\" path (absolute paths only).
std::wstring Wide(const std::string& path);

void WriteWholeFile(const std::string& path, const std::string& content);
std::string ReadWholeFile(const std::string& path);
void RemoveWholeTree(const std::string& path);
// Writes `data` into the existing file at `offset`, the rest left as it is.
void WriteAt(const std::string& path, std::uint64_t offset, const std::string& data);
// The bytes the file takes on its disk, a sparse file's allocated ones.
std::uint64_t AllocatedBytes(const std::string& path);

// The attribute word as GetFileAttributesW gives it; throws when there is none.
std::uint32_t AttributeWordOf(const std::string& path);
void SetAttributeWord(const std::string& path, std::uint32_t word);
// Last-access and last-write time (and creation time when `creation` is not
// 0), seconds since 1970 plus nanoseconds.
void SetWriteTime(const std::string& path, std::int64_t seconds, long nanoseconds, std::int64_t creation = 0);

// Holds the file open with no sharing at all, as another program may: no
// one else can open it while the object lives.
class ExclusiveOpen {
public:
    explicit ExclusiveOpen(const std::string& path);
    ~ExclusiveOpen();
    ExclusiveOpen(const ExclusiveOpen&) = delete;
    ExclusiveOpen& operator=(const ExclusiveOpen&) = delete;

private:
    void* m_handle;
};

// True under Wine, which fakes some things a real Windows does.
bool RunningUnderWine();

// Makes `path` a junction (a mount-point reparse point) to the folder
// `target`. False when the system cannot (Wine 8 has no reparse points);
// `why` then tells what failed.
bool MakeJunction(const std::string& target, const std::string& path, std::string& why);

}  // namespace tessik::test
