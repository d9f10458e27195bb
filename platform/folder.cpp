// What every platform's folder handle shares.
#include "platform/folder.h"

#include "platform/file_ops.h"

namespace tessik {

CFolder::CFolder(CFolder&& other) noexcept
    : m_hFolder(other.m_hFolder), m_strPath(std::move(other.m_strPath)) {
    other.m_hFolder = kNoHandle;
}

CFolder& CFolder::operator=(CFolder&& other) noexcept {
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

bool CFolder::OpenBeneath(const CFolder& base, const std::vector<std::string>& names) {
    switch (OpenBeneathInOneCall(base, names)) {
        case OneCall::Opened: return true;
        case OneCall::Failed: return false;
        case OneCall::Unavailable: break;
    }
    if (names.empty()) return OpenSame(base);
    CFolder at;
    if (!at.OpenChild(base, names.front())) return false;
    for (std::size_t i = 1; i < names.size(); ++i)
        if (!at.OpenChild(at, names[i])) return false;
    *this = std::move(at);
    return true;
}

}  // namespace tessik
