#pragma once
// Root reads any file whatever its permission bits. While one of these
// lives, the calling thread (and every thread it starts meanwhile) gives up
// the two capabilities that let it, so an unreadable file is unreadable to
// root too; the end of its scope takes them back.
namespace tessik::test {

class ScopedNoPermissionOverride {
public:
    ScopedNoPermissionOverride();
    ~ScopedNoPermissionOverride();
    ScopedNoPermissionOverride(const ScopedNoPermissionOverride&) = delete;
    ScopedNoPermissionOverride& operator=(const ScopedNoPermissionOverride&) = delete;

private:
    bool m_bDropped = false;
};

}  // namespace tessik::test
