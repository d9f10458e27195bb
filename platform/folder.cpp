// What every platform's folder handle shares.
#include "platform/folder.h"

#include "platform/file_ops.h"

namespace tessik {

CFolder::CFolder(CFolder&& other) noexcept
    : m_hFolder(other.m_hFolder), m_strPath(std::move(other.m_strPath)) {
    // Otherwise both destructors would close the same handle.
    other.m_hFolder = kNoHandle;
}

CFolder& CFolder::operator=(CFolder&& other) noexcept {
    // Moving an object onto itself would otherwise close its handle and then lose it.
    if (this != &other) {
        Close();
        m_hFolder = other.m_hFolder;
        m_strPath = std::move(other.m_strPath);
        other.m_hFolder = kNoHandle;
    }
    return *this;
}

CFolder::~CFolder() { Close(); }

std::string CFolder::PathOf(const std::string& name) const { return JoinPath(m_strPath, name); }

SysStatus CFolder::OpenBeneath(const CFolder& base, const std::vector<std::string>& names) {
    SysStatus failure;
    switch (OpenBeneathInOneCall(base, names, failure)) {
        case OneCall::Opened: return {};
        case OneCall::Failed: return failure;
        case OneCall::Unavailable: break;
    }
    // With no level to walk, the result is a second handle on base itself.
    if (names.empty()) return OpenSame(base);
    CFolder at;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first name opens from base, each later one from at, which steps down into its child:
        // for x, y, base opens x, then x opens y. The walk assigns this object only after the last
        // level, so its failure changes nothing here.
        if (SysStatus opened = at.OpenChild(i == 0 ? base : at, names[i]); !opened.ok()) {
            // Named as the whole path, as the one call names it.
            std::string path = base.Path();
            for (const std::string& name : names) path = JoinPath(path, name);
            return SysStatus::Failure(opened.code(), "open", std::move(path));
        }
    }
    *this = std::move(at);
    return {};
}

}  // namespace tessik
