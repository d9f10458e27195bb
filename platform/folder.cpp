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

}  // namespace tessik
