#include "action_order.h"

#include <algorithm>
#include <string_view>

namespace tessik {

bool PathBefore(const std::string& a, const std::string& b, bool aLast, bool bLast) {
    // The destination itself, ".", comes before everything in it.
    if (a == "." || b == ".") return a == "." && b != ".";
    std::string_view x = a, y = b;
    for (;;) {
        // One path ends where the other goes on below it: the folder comes
        // first, unless its action is one that waits for its entries.
        if (x.empty() || y.empty()) {
            if (x.empty() && y.empty()) return false;
            return x.empty() ? !aLast : bLast;
        }
        const std::size_t xEnd = std::min(x.find('/'), x.size());
        const std::size_t yEnd = std::min(y.find('/'), y.size());
        const std::string_view xName = x.substr(0, xEnd), yName = y.substr(0, yEnd);
        if (xName != yName) return xName < yName;
        x.remove_prefix(std::min(xEnd + 1, x.size()));
        y.remove_prefix(std::min(yEnd + 1, y.size()));
    }
}

void SortByPath(std::vector<RunAction>& actions) {
    auto last = [](const RunAction& a) { return a.m_kind == ActionKind::Delete && a.m_bFolder; };
    std::stable_sort(actions.begin(), actions.end(), [&](const RunAction& a, const RunAction& b) {
        return PathBefore(a.m_strPath, b.m_strPath, last(a), last(b));
    });
}

}  // namespace tessik
