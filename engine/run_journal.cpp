/*
 * Writes down what a run changes at the destination, one checksummed text line per change, and
 * turns such a text back into entries an undo can work from. The Note methods build a line's
 * fields, Write numbers them, and JournalLine joins and seals them; the file itself is made by
 * OpenFile only when the first entry comes. In the other direction ReadJournalText fetches the
 * text and ParseJournal checks each line through ParseJournalLine before it takes an entry from
 * it. The workers share one file, one counter and one failure text, all under m_lock. Begin has to
 * come before the notes, and after Off or End they are dropped until the next Begin.
 */
#include "run_journal.h"

#include <chrono>
#include <cstdio>

#include "platform/last_error.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

std::uint32_t Checksum(const std::string& text) {
    // FNV-1a: enough to tell a line cut short or garbled from a whole one.
    std::uint32_t hash = 2166136261u;
    // Taken as unsigned char so that bytes above 127 count as 128 to 255 on every platform; a
    // signed char would flip the upper bits of the hash too.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Zero-padded to eight digits, so 1 gives "00000001"; ParseJournalLine finds the checksum by this
// fixed width. The ninth char holds the terminator.
std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

void CloseQuietly(CFile& file) {
    // Each line went to the system as it was written; the close adds nothing.
    (void)file.Close();
}

// Keeps a path to one field of one line: a tab or line end in a name would otherwise split it. The
// backslash is doubled so that a name holding a real backslash and "t" doesn't come back as a tab.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape. Escape never writes one, so the text
        // is refused rather than guessed at, as is an unknown letter below.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

// Whether `path` is one below a root and stays there: not empty, no leading
// separator, no empty, "." or ".." part. A journal edited by hand to name
// anything else could lead the undo out of the destination or backup folder.
bool StaysBelowRoot(const std::string& path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end])) ++end;
        const std::string_view part(path.data() + start, end - start);
        // A separator at the end is refused here as well: for "a/" the second round starts at the
        // end of the path and finds an empty part.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

char KindLetter(EntryKind kind) {
    switch (kind) {
        case EntryKind::File: return 'f';
        case EntryKind::Directory: return 'd';
        case EntryKind::Link: return 'l';
        case EntryKind::Special: return 's';
    }
    // Reached only by a value outside the enumerators; it is written as a special entry.
    return 's';
}

std::optional<EntryKind> KindOf(const std::string& letter) {
    if (letter == "f") return EntryKind::File;
    if (letter == "d") return EntryKind::Directory;
    if (letter == "l") return EntryKind::Link;
    if (letter == "s") return EntryKind::Special;
    return std::nullopt;
}

// Digits only: no sign, no blanks, and an empty text is no number. Twenty digits are as many as
// the largest 64-bit value has.
std::optional<std::uint64_t> Unsigned(const std::string& text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Takes one leading minus and leaves the rest to Unsigned, so "-" alone and "--5" are both
// refused.
std::optional<std::int64_t> Signed(const std::string& text) {
    if (!text.empty() && text[0] == '-') {
        const std::optional<std::uint64_t> value = Unsigned(text.substr(1));
        if (!value) return std::nullopt;
        return -static_cast<std::int64_t>(*value);
    }
    const std::optional<std::uint64_t> value = Unsigned(text);
    if (!value) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::vector<std::string> StatusFields(const JournalStatus& status) {
    return {std::string(1, KindLetter(status.m_kind)), std::to_string(status.m_size), std::to_string(status.m_mtime)};
}

// The status has to be the last three fields of the line, counted from `at`: a "made" line has six
// fields with the status at 3, an "aside" or "move" line seven with it at 4. The size is checked
// before any field is touched.
std::optional<JournalStatus> ParseStatus(const std::vector<std::string>& fields, std::size_t at) {
    if (fields.size() != at + 3) return std::nullopt;
    const std::optional<EntryKind> kind = KindOf(fields[at]);
    const std::optional<std::uint64_t> size = Unsigned(fields[at + 1]);
    const std::optional<std::int64_t> mtime = Signed(fields[at + 2]);
    if (!kind || !size || !mtime) return std::nullopt;
    return JournalStatus{*kind, *size, *mtime};
}

// The journal's name for a run starting now: its UTC time to the
// microsecond, so that the names sort as the runs came.
std::string JournalNameNow() {
    using namespace std::chrono;
    const auto now = time_point_cast<microseconds>(system_clock::now());
    // Splits the time into whole days, which give the date, and the rest since midnight, which
    // gives the clock time.
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> time{now - day};
    char text[64];
    // Every part is zero-padded to a fixed width, since the names only sort by time if the digits
    // line up: 125 microseconds print as ".000125".
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d.%06lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    return std::string(kJournalPrefix) + text;
}

}  // namespace

// A folder's size is written as 0, because what a file system reports there isn't the size of its
// content and may change as entries come and go.
JournalStatus JournalStatusOf(const FileStatus& status) {
    return {status.m_kind, status.m_kind == EntryKind::Directory ? 0 : status.m_size, status.m_mtime};
}

// The checksum covers the fields with the tabs between them, but not the tab before the checksum
// itself. Fields go in as they are, so the caller must have escaped any path.
std::string JournalLine(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) line += '\t';
        line += field;
    }
    return line + '\t' + Hex8(Checksum(line)) + '\n';
}

// Expects the line without its line end. The last tab must be followed by exactly eight
// characters, hence the 9 with the tab counted. Fields come back still escaped, because unescaping
// before the split could bring in new tabs.
std::optional<std::vector<std::string>> ParseJournalLine(const std::string& line) {
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos || line.size() - tab != 9) return std::nullopt;
    const std::string text = line.substr(0, tab);
    if (Hex8(Checksum(text)) != line.substr(tab + 1)) return std::nullopt;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\t', start);
        // At the last field `end` is npos, and substr then takes all that is left.
        fields.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

JournalContent ParseJournal(const std::string& text) {
    JournalContent content;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            content.m_bTornTail = true;  // no line end: the write was cut short
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    auto damaged = [&](const std::string& why) {
        content.m_strDamage = why;
        return content;
    };
    std::uint64_t seq = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<std::vector<std::string>> fields = ParseJournalLine(lines[i]);
        if (!fields) {
            // Only a bad last line after the two head lines counts as a write cut short, and the
            // entries before it stand. Of six lines, a bad sixth is a torn tail, while a bad
            // fourth is damage, since good lines follow it.
            if (i + 1 == lines.size() && i >= 2) {
                content.m_bTornTail = true;
                break;
            }
            return damaged("line " + std::to_string(i + 1) + " of the journal is damaged");
        }
        std::vector<std::string>& f = *fields;
        if (i == 0) {
            if (f.size() != 2 || f[0] != "tessik-journal") return damaged("it is no journal of a run");
            if (f[1] != std::to_string(kJournalVersion))
                return damaged("its format " + f[1] + " is not one this version reads");
            continue;
        }
        if (i == 1) {
            if (f.size() != 5 || f[0] != "dest") return damaged("it names no destination");
            const std::optional<std::string> dest = Unescape(f[1]);
            const std::optional<std::uint64_t> volume = Unsigned(f[2]);
            const std::optional<std::uint64_t> object = Unsigned(f[3]);
            const std::optional<std::int64_t> when = Signed(f[4]);
            if (!dest || !volume || !object || !when) return damaged("it names no destination");
            content.m_strDest = *dest;
            content.m_destIdentity = {*volume, *object};
            content.m_tStart = *when;
            continue;
        }
        if (content.m_bEnded) return damaged("it goes on after its end");
        JournalEntry entry;
        const std::optional<std::uint64_t> number = f.size() >= 2 ? Unsigned(f[1]) : std::nullopt;
        if (!number) return damaged("line " + std::to_string(i + 1) + " of the journal has no number");
        // Write uses up a number even for a line that could not be written. If entry 5 was lost,
        // entry 6 comes right after 4 and the gap is found here.
        if (*number != seq + 1)
            return damaged("entries are missing before line " + std::to_string(i + 1) +
                           " (the run could not write them)");
        seq = *number;
        entry.m_nSeq = seq;
        const std::string& kind = f[0];
        // The third field is a path for every kind but "end", where it is the outcome.
        std::optional<std::string> path = f.size() >= 3 ? Unescape(f[2]) : std::nullopt;
        bool good = path.has_value();
        if (good) entry.m_strPath = *path;
        if (kind == "mkdir" || kind == "attrs" || kind == "gone") {
            entry.m_kind = kind == "mkdir" ? JournalEntry::Kind::MakeFolder
                           : kind == "attrs" ? JournalEntry::Kind::Attributes
                                             : JournalEntry::Kind::Gone;
            good = good && f.size() == 3;
        } else if (kind == "made") {
            entry.m_kind = JournalEntry::Kind::Made;
            const std::optional<JournalStatus> status = good ? ParseStatus(f, 3) : std::nullopt;
            good = status.has_value();
            if (good) entry.m_status = *status;
        } else if (kind == "aside" || kind == "move") {
            entry.m_kind = kind == "aside" ? JournalEntry::Kind::Aside : JournalEntry::Kind::Move;
            const std::optional<std::string> other = f.size() >= 4 ? Unescape(f[3]) : std::nullopt;
            const std::optional<JournalStatus> status = good && other ? ParseStatus(f, 4) : std::nullopt;
            good = status.has_value();
            if (good) {
                entry.m_strOther = *other;
                entry.m_status = *status;
            }
        } else if (kind == "end") {
            entry.m_kind = JournalEntry::Kind::End;
            good = f.size() == 3 && (f[2] == "completed" || f[2] == "stopped");
            entry.m_bCompleted = good && f[2] == "completed";
            content.m_bEnded = good;
            // The end is kept as flags of the content, not as an entry, and so skips the path
            // check, which its outcome word isn't meant for.
            if (good) continue;
        } else {
            good = false;
        }
        if (!good) return damaged("line " + std::to_string(i + 1) + " of the journal is not understood");
        // The second path is checked only for the two kinds that have one; for the others it was
        // never set, and an empty path would be refused.
        if (!StaysBelowRoot(entry.m_strPath) ||
            ((entry.m_kind == JournalEntry::Kind::Aside || entry.m_kind == JournalEntry::Kind::Move) &&
             !StaysBelowRoot(entry.m_strOther)))
            return damaged("line " + std::to_string(i + 1) + " of the journal names a path that leads out of its folder");
        content.m_entries.push_back(std::move(entry));
    }
    // Gets here with an empty text, or when the second line was cut off before its line end.
    if (lines.size() < 2) return damaged("it names no destination");
    return content;
}

// Reads until a read gives 0 bytes. An error on the way returns the error alone, never the part
// read so far, which could pass for a journal with a torn tail.
SysResult<std::string> ReadJournalText(const CFolder& folder, const std::string& name) {
    CFile file;
    if (SysStatus opened = file.OpenRead(folder, name); !opened.ok()) return opened;
    std::string text;
    char buffer[65536];
    for (;;) {
        const SysResult<std::size_t> count = file.Read(buffer, sizeof buffer);
        if (!count.ok()) return count.status();
        if (*count == 0) return text;
        text.append(buffer, *count);
    }
}

// The last name is the entry itself and isn't looked at. For the names a, b, c, f with only "a"
// there, the result is a/b and a/b/c, parents first.
std::vector<std::string> FoldersMissingOnTheWay(const CFolder& root, const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    CFolder folder;
    bool open = folder.OpenSame(root).ok();
    std::string path;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        path = path.empty() ? names[i] : JoinPath(path, names[i]);
        if (open && folder.OpenChild(folder, names[i]).ok()) continue;
        // Below a folder that could not be opened nothing more is tried: all deeper ones are
        // listed as missing. If the root itself doesn't open, every parent is listed.
        open = false;
        missing.push_back(path);
    }
    return missing;
}

// Only stores what OpenFile needs later; no file is made yet. Both callbacks are called under
// m_lock, from whichever worker notes the first entry, so they must not wait for a thread that is
// noting one.
void CRunJournal::Begin(const std::string& dest, std::function<SysResult<std::shared_ptr<const CFolder>>()> root,
                        std::function<void(const std::string&)> opened, std::shared_ptr<const CFolder> destRoot) {
    std::lock_guard lock(m_lock);
    CloseQuietly(m_file);
    m_bOn = true;
    m_strDest = dest;
    m_pDestRoot = std::move(destRoot);
    m_fnRoot = std::move(root);
    m_fnOpened = std::move(opened);
    m_strName.clear();
    m_nSeq = 0;
    m_strFailure.clear();
}

// Unlike End, this writes no end line and forgets the name and the failure; after End both can
// still be asked for.
void CRunJournal::Off() {
    std::lock_guard lock(m_lock);
    CloseQuietly(m_file);
    m_bOn = false;
    m_strName.clear();
    m_strFailure.clear();
}

bool CRunJournal::IsOn() const {
    std::lock_guard lock(m_lock);
    return m_bOn;
}

// Returns a copy made under the lock, since a worker may set the name at any time with the first
// entry.
std::string CRunJournal::Name() const {
    std::lock_guard lock(m_lock);
    return m_strName;
}

std::string CRunJournal::Failure() const {
    std::lock_guard lock(m_lock);
    return m_strFailure;
}

// Called by Write with m_lock held. Returns true at once while the file is open, so the work below
// is done for the first entry only.
bool CRunJournal::OpenFile() {
    if (m_file.IsOpen()) return true;
    if (!m_strFailure.empty() && m_strName.empty()) return false;  // could not be made: tried once
    auto fail = [&](const std::string& what, int code) {
        m_strFailure = what + ": " + SystemErrorText(code);
        return false;
    };
    constexpr char kNoDest[] = "The journal of the run could not be made, since the destination could not be opened";
    constexpr char kNotMade[] = "The journal of the run could not be made in the backup folder";
    CFolder dest;
    EntryIdentity identity;
    // The folder the caller already holds open is preferred to the path, which could lead to
    // another folder by now.
    if (const SysStatus opened = m_pDestRoot ? dest.OpenSame(*m_pDestRoot) : dest.OpenRoot(m_strDest); !opened.ok())
        return fail(kNoDest, opened.code());
    if (const SysStatus identified = GetEntryIdentity(dest, "", identity); !identified.ok())
        return fail(kNoDest, identified.code());
    if (!m_fnRoot) return fail(kNotMade, SystemCodeFor(FailureKind::NotFound));
    const SysResult<std::shared_ptr<const CFolder>> opened = m_fnRoot();
    if (!opened.ok()) return fail(kNotMade, opened.code());
    const std::shared_ptr<const CFolder>& root = *opened;
    const std::string base = JournalNameNow();
    std::string name = base;
    for (int number = 1;; ++number) {
        const SysStatus made = m_file.CreateNew(*root, name);
        if (made.ok()) break;
        // Only a taken name is worth another try. The names go base, base-1, up to base-99, which
        // is the hundredth and last attempt.
        if (made.kind() != FailureKind::Exists || number == 100) return fail(kNotMade, made.code());
        name = base + "-" + std::to_string(number);
    }
    // Set only once the file exists: an empty name together with a failure is how the check at the
    // top knows that making it failed.
    m_strName = name;
    const auto start = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // Both head lines go out in a single write before any entry, as ParseJournal refuses a journal
    // that lacks either.
    const std::string head = JournalLine({"tessik-journal", std::to_string(kJournalVersion)}) +
                             JournalLine({"dest", Escape(m_strDest), std::to_string(identity.m_nVolume),
                                          std::to_string(identity.m_nObject), std::to_string(start)});
    if (const SysStatus written = m_file.Write(head.data(), head.size()); !written.ok()) {
        fail("The journal of the run could not be written", written.code());
        CloseQuietly(m_file);
        return false;
    }
    if (m_fnOpened) m_fnOpened(m_strName);
    return true;
}

// The caller holds m_lock, so numbers and lines come in the same order. The number goes in as the
// second field: {"gone", path} as the first entry becomes gone, 1, path.
void CRunJournal::Write(std::vector<std::string> fields) {
    if (!m_bOn) return;
    // Numbered even when the write fails, so that the gap shows.
    fields.insert(fields.begin() + 1, std::to_string(++m_nSeq));
    if (!OpenFile()) return;
    const std::string line = JournalLine(fields);
    // The first failure's text is kept, and later entries are still tried.
    if (const SysStatus written = m_file.Write(line.data(), line.size()); !written.ok() && m_strFailure.empty())
        m_strFailure = "The journal of the run in the backup folder is incomplete: " + written.text();
}

void CRunJournal::NoteMadeFolder(const std::string& path) {
    std::lock_guard lock(m_lock);
    Write({"mkdir", Escape(path)});
}

void CRunJournal::NoteMade(const std::string& path, const CFolder* folder, const std::string& name) {
    // The status is read outside the lock: another worker's line need not
    // wait for it. An entry that cannot be read is not claimed: the undo
    // then leaves it as it is.
    FileStatus status;
    // Leaving here uses up no number, so the reader sees no gap and the journal still counts as
    // whole.
    if (folder == nullptr || !GetFileStatus(*folder, name, status)) return;
    std::vector<std::string> fields = {"made", Escape(path)};
    for (std::string& field : StatusFields(JournalStatusOf(status))) fields.push_back(std::move(field));
    std::lock_guard lock(m_lock);
    Write(std::move(fields));
}

// The status comes from the caller and the fields are built before the lock is taken, which keeps
// the other workers' wait short.
void CRunJournal::NoteAside(const std::string& path, const std::string& backupPath, const FileStatus& status) {
    std::vector<std::string> fields = {"aside", Escape(path), Escape(backupPath)};
    for (std::string& field : StatusFields(JournalStatusOf(status))) fields.push_back(std::move(field));
    std::lock_guard lock(m_lock);
    Write(std::move(fields));
}

// The old path goes first and becomes the entry's m_strPath, the new one its m_strOther. A
// RunAction for a move has it the other way round, with the new place in m_strPath.
void CRunJournal::NoteMove(const std::string& from, const std::string& to, const FileStatus& status) {
    std::vector<std::string> fields = {"move", Escape(from), Escape(to)};
    for (std::string& field : StatusFields(JournalStatusOf(status))) fields.push_back(std::move(field));
    std::lock_guard lock(m_lock);
    Write(std::move(fields));
}

// Holds the path alone, without the former attributes or times.
void CRunJournal::NoteAttributes(const std::string& path) {
    std::lock_guard lock(m_lock);
    Write({"attrs", Escape(path)});
}

void CRunJournal::NoteGone(const std::string& path) {
    std::lock_guard lock(m_lock);
    Write({"gone", Escape(path)});
}

// Once this has run, m_bOn is false and a late note is dropped, so no line can follow the end
// line, which ParseJournal would take for damage. A run cut off before this leaves a journal whose
// m_bEnded stays false.
void CRunJournal::End(bool completed) {
    std::lock_guard lock(m_lock);
    // A run that wrote no entry made no journal, and its end makes none.
    if (m_bOn && m_file.IsOpen()) Write({"end", completed ? "completed" : "stopped"});
    CloseQuietly(m_file);
    m_bOn = false;
}

}  // namespace tessik
