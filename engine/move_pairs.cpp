#include "move_pairs.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/volume_caps.h"

namespace tessik {
namespace {

// One side of the pairing, its entries in path order: the entries below a
// folder then stand together right after the folder's own prefix.
class Side {
public:
    Side(const std::vector<MoveCandidate>& entries, char separator) : m_entries(entries), m_cSeparator(separator) {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const MoveCandidate& a, const MoveCandidate& b) { return a.m_strPath < b.m_strPath; });
        m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                    [](const MoveCandidate& a, const MoveCandidate& b) {
                                        return a.m_strPath == b.m_strPath;
                                    }),
                        m_entries.end());
    }

    const std::vector<MoveCandidate>& Entries() const { return m_entries; }

    // What the tree below `folder` holds, as one comparable text: each
    // entry's path below it, kind, size and time. Empty when it holds no
    // file or anything that cannot move with it.
    std::string TreeText(std::size_t folder, std::int64_t& entries) const {
        const std::string head = m_entries[folder].m_strPath + m_cSeparator;
        std::string text;
        bool file = false;
        entries = 1;
        for (std::size_t i = folder + 1; i < m_entries.size(); ++i) {
            const MoveCandidate& entry = m_entries[i];
            if (entry.m_strPath.compare(0, head.size(), head) != 0) break;
            if (entry.m_kind == CandidateKind::Other) return {};
            file = file || entry.m_kind == CandidateKind::File;
            ++entries;
            text += entry.m_strPath.substr(head.size());
            text += '\0';
            text += static_cast<char>('0' + static_cast<int>(entry.m_kind));
            if (entry.m_kind == CandidateKind::File)
                text += std::to_string(entry.m_nSize) + ':' + std::to_string(entry.m_tWrite);
            text += '\0';
        }
        return file ? text : std::string();
    }

    // Marks the entry and, for a folder, its tree as taken by a pair; the
    // folders above it can then no longer move whole.
    void Take(std::size_t index) {
        std::string at = m_entries[index].m_strPath;
        m_taken.insert(at);
        for (std::size_t cut = at.rfind(m_cSeparator); cut != std::string::npos; cut = at.rfind(m_cSeparator)) {
            at.resize(cut);
            m_holdsTaken.insert(at);
        }
    }
    // Whether a folder holds an entry taken by a pair.
    bool HoldsTaken(const std::string& path) const { return m_holdsTaken.count(path) != 0; }
    // Whether the entry or a folder above it is taken.
    bool IsTaken(const std::string& path) const {
        if (m_taken.empty()) return false;
        std::string at = path;
        for (;;) {
            if (m_taken.count(at) != 0) return true;
            const std::size_t cut = at.rfind(m_cSeparator);
            if (cut == std::string::npos) return false;
            at.resize(cut);
        }
    }

    std::string BaseName(const std::string& path) const {
        const std::size_t cut = path.rfind(m_cSeparator);
        return cut == std::string::npos ? path : path.substr(cut + 1);
    }
    bool IsWithin(const std::string& path, const std::string& folder) const {
        return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
               path[folder.size()] == m_cSeparator;
    }

private:
    std::vector<MoveCandidate> m_entries;
    char m_cSeparator;
    std::unordered_set<std::string> m_taken;
    std::unordered_set<std::string> m_holdsTaken;
};

std::string FileKey(const Side& side, const MoveCandidate& file) {
    return FoldCase(side.BaseName(file.m_strPath)) + '\0' + std::to_string(file.m_nSize) + ':' +
           std::to_string(file.m_tWrite);
}

}  // namespace

std::vector<MovePair> PairMoves(const std::vector<MoveCandidate>& deleted, const std::vector<MoveCandidate>& created,
                                char separator) {
    Side from(deleted, separator);
    Side to(created, separator);
    std::vector<MovePair> pairs;

    // Folders, the outermost first: one that pairs takes its tree along.
    std::unordered_map<std::string, std::vector<std::size_t>> newFolders;  // by tree text
    for (std::size_t i = 0; i < to.Entries().size(); ++i) {
        if (to.Entries()[i].m_kind != CandidateKind::Folder) continue;
        std::int64_t entries = 0;
        std::string text = to.TreeText(i, entries);
        if (!text.empty()) newFolders[std::move(text)].push_back(i);
    }
    for (std::size_t i = 0; i < from.Entries().size() && !newFolders.empty(); ++i) {
        const MoveCandidate& folder = from.Entries()[i];
        if (folder.m_kind != CandidateKind::Folder || from.IsTaken(folder.m_strPath)) continue;
        std::int64_t entries = 0;
        const std::string text = from.TreeText(i, entries);
        const auto found = text.empty() ? newFolders.end() : newFolders.find(text);
        if (found == newFolders.end()) continue;
        // The same name first (a folder moved elsewhere), else the first in
        // path order (a folder renamed).
        std::optional<std::size_t> chosen;
        for (std::size_t candidate : found->second) {
            const std::string& path = to.Entries()[candidate].m_strPath;
            if (to.IsTaken(path) || to.HoldsTaken(path) || from.IsWithin(path, folder.m_strPath) || from.IsWithin(folder.m_strPath, path))
                continue;
            if (!chosen || to.BaseName(path) == from.BaseName(folder.m_strPath)) chosen = candidate;
            if (to.BaseName(path) == from.BaseName(folder.m_strPath)) break;
        }
        if (!chosen) continue;
        from.Take(i);
        to.Take(*chosen);
        pairs.push_back({folder, to.Entries()[*chosen].m_strPath, entries});
    }

    // Files that were not carried with a folder, by name, size and time.
    std::map<std::string, std::vector<std::size_t>> newFiles;  // by key, in path order
    for (std::size_t i = 0; i < to.Entries().size(); ++i) {
        const MoveCandidate& file = to.Entries()[i];
        if (file.m_kind == CandidateKind::File && !to.IsTaken(file.m_strPath))
            newFiles[FileKey(to, file)].push_back(i);
    }
    std::vector<std::size_t> unpaired;  // files left for a name that differs in case
    for (int pass = 0; pass < 2; ++pass) {
        const bool exactName = pass == 0;
        std::vector<std::size_t> files;
        if (exactName) {
            for (std::size_t i = 0; i < from.Entries().size(); ++i)
                if (from.Entries()[i].m_kind == CandidateKind::File && !from.IsTaken(from.Entries()[i].m_strPath))
                    files.push_back(i);
        } else {
            files = std::move(unpaired);
        }
        for (std::size_t i : files) {
            const MoveCandidate& file = from.Entries()[i];
            const auto found = newFiles.find(FileKey(from, file));
            bool paired = false;
            if (found != newFiles.end()) {
                std::vector<std::size_t>& free = found->second;
                for (auto it = free.begin(); it != free.end(); ++it) {
                    const std::string& path = to.Entries()[*it].m_strPath;
                    if (exactName && to.BaseName(path) != from.BaseName(file.m_strPath)) continue;
                    from.Take(i);
                    to.Take(*it);
                    pairs.push_back({file, path, 1});
                    free.erase(it);
                    paired = true;
                    break;
                }
            }
            if (!paired && exactName) unpaired.push_back(i);
        }
    }
    return pairs;
}

}  // namespace tessik
