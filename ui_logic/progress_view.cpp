#include "progress_view.h"

#include "control_ids.h"

namespace tessik {

ProgressView StartView(const std::string& dest) {
    ProgressView v;
    v.m_total = {kBarRangeIdle, 0};
    v.m_file = {kBarRangeIdle, 0};
    v.m_strDirText = dest;
    return v;
}

ProgressView RunningView(const ProgressSnapshot& p) {
    ProgressView v;
    v.m_total = p.m_total;
    v.m_file = p.m_file;
    v.m_strDirText = p.m_strDirText;
    v.m_strFileText = p.m_strFileText;
    v.m_strChecked = std::to_string(p.m_nChecked);
    v.m_strToCopy = std::to_string(p.m_nToCopy);
    v.m_strCopied = std::to_string(p.m_nCopied);
    v.m_strElapsed = p.m_strElapsed;
    v.m_strRemain = p.m_strRemain;
    v.m_strSpeed = p.m_strSpeed;
    return v;
}

EndView FinishedView(const RunReport& r) {
    return {std::to_string(r.m_nChecked), std::to_string(r.m_nToCopy), std::to_string(r.m_nCopied)};
}

}  // namespace tessik
