// What a destination's volume keeps, on Windows: the volume information of
// the folder's handle tells the file system's name, its case rule and what
// it supports. Only whether NTFS gives long names short ones, a setting of
// each volume, is learned by a write, in the run's scratch folder.
#include "platform/volume_caps.h"

#include "platform/file.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tessik {
namespace {

// Whether a long-named file made in the scratch folder `scratch` of
// `folder` is found under the first short name of its shape; the scratch
// folder is gone again before it returns.
bool FindsShortNames(const CFolder& folder, const std::string& scratch) {
    if (scratch.empty() || !CreateDirectory(folder, scratch).ok()) return false;
    constexpr const char kLongName[] = "tessik-short-name-probe.txt";
    bool finds = false;
    {
        CFolder probe;
        if (probe.OpenChild(folder, scratch).ok()) {
            bool made = false;
            {
                CFile file;  // closed as it goes
                made = file.CreateNew(probe, kLongName).ok();
            }
            if (made) {
                FileStatus status;
                finds = GetFileStatus(probe, "TESSIK~1.TXT", status);
                (void)DeleteFile(probe, kLongName);
            }
        }
    }
    (void)RemoveDirectory(folder, scratch);
    return finds;
}

}  // namespace

VolumeCaps ProbeVolume(const CFolder& folder, const std::string& scratch) {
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
        caps.m_bShortNames = true;  // for every long name
    }
    // A plan writes nothing and leaves it off there.
    if (name == L"NTFS") caps.m_bShortNames = FindsShortNames(folder, scratch);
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
