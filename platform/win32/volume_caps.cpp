// What a destination's volume keeps, on Windows: the volume information of
// the folder's handle tells the file system's name, its case rule and what
// it supports, so nothing is written to learn it.
#include "platform/volume_caps.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tessik {

VolumeCaps ProbeVolume(const CFolder& folder, const std::string& /*scratch*/) {
    VolumeCaps caps;
    // Every name on Windows follows its rules, whatever the volume.
    caps.m_bWindowsNames = true;
    const DWORD saved = ::GetLastError();
    wchar_t fileSystem[MAX_PATH + 1] = {};
    DWORD serial = 0;
    DWORD longestName = 0;
    DWORD flags = 0;
    if (!::GetVolumeInformationByHandleW(reinterpret_cast<HANDLE>(folder.Handle()), nullptr, 0, &serial,
                                         &longestName, &flags, fileSystem, MAX_PATH + 1)) {
        ::SetLastError(saved);
        return caps;
    }
    const std::wstring name = fileSystem;
    caps.m_strFileSystem = win32::Utf8FromWide(name);
    caps.m_bFoldsCase = (flags & FILE_CASE_SENSITIVE_SEARCH) == 0;
    caps.m_bKeepsHoles = (flags & FILE_SUPPORTS_SPARSE_FILES) != 0;
    caps.m_bHardLinks = (flags & FILE_SUPPORTS_HARD_LINKS) != 0;
    if (name == L"FAT" || name == L"FAT32") {
        caps.m_nTimeGrain = 2;
        caps.m_nLargestFile = 0xFFFFFFFFull;  // 4 GiB less one byte
        caps.m_bLocalTime = true;
        // FAT gives every long name a short one. Whether an NTFS volume
        // makes them is a setting of the volume that nothing here reads
        // without writing, so it is left off there.
        caps.m_bShortNames = true;
    }
    ::SetLastError(saved);
    return caps;
}

bool IsVolumeReachable(const CFolder& folder) {
    const DWORD saved = ::GetLastError();
    DWORD serial = 0;
    const bool answers = ::GetVolumeInformationByHandleW(reinterpret_cast<HANDLE>(folder.Handle()), nullptr, 0,
                                                         &serial, nullptr, nullptr, nullptr, 0) != 0;
    ::SetLastError(saved);
    return answers;
}

std::string FoldCase(const std::string& name) {
    std::wstring wide = win32::WideFromUtf8(name);
    if (!wide.empty()) ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return win32::Utf8FromWide(wide);
}

}  // namespace tessik
