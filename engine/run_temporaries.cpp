// The names of a run's temporaries, signed with its destination's key, and
// the test that tells a temporary of Tessik's in the destination from a
// user's entry that only looks like one (temporary_name.h).
#include "run.h"
#include "temporary_name.h"
#include "platform/folder_note.h"

namespace tessik {
namespace {

// The destination root's note that holds its key.
constexpr char kKeyNote[] = "temporary-key";

}  // namespace

TemporaryKey Run::DestinationKey(KeyUse use) {
    std::lock_guard lock(m_temporaryKeyLock);
    if (!m_bTemporaryKeyRead) {
        // The key is read once a run: a destination that keeps none yet has
        // no temporary signed with a key of its own.
        m_bTemporaryKeyRead = true;
        m_temporaryKey = kCommonTemporaryKey;
        m_bTemporaryKeySettled = false;
        CFolder root;
        if (OpenDestRoot(root)) {
            if (const SysResult<std::string> text = ReadFolderNote(root, kKeyNote); text.ok()) {
                m_temporaryKey = KeyFromText(*text).value_or(kCommonTemporaryKey);
                m_bTemporaryKeySettled = true;
            }
        }
    }
    if (use == KeyUse::Sign && !m_bTemporaryKeySettled && !m_bPlanOnly) {
        // Made before the first temporary stands, so that whatever a run
        // killed from here on leaves carries the key the next run reads. A
        // destination that cannot keep it signs with the common key.
        m_bTemporaryKeySettled = true;
        CFolder root;
        if (OpenDestRoot(root)) {
            const TemporaryKey fresh = NewTemporaryKey();
            const SysStatus added = AddFolderNote(root, kKeyNote, KeyText(fresh));
            if (added.ok()) {
                m_temporaryKey = fresh;
            } else if (added.kind() == FailureKind::Exists) {
                const SysResult<std::string> text = ReadFolderNote(root, kKeyNote);
                if (text.ok()) m_temporaryKey = KeyFromText(*text).value_or(kCommonTemporaryKey);
            }
        }
    }
    return m_temporaryKey;
}

std::string Run::NextTemporaryName() {
    return MakeTemporaryName(DestinationKey(KeyUse::Sign), ++m_nTemporarySalt);
}

bool Run::IsOwnTemporary(const std::string& name) {
    return HasTemporaryForm(name) && IsTemporaryName(DestinationKey(KeyUse::Check), name);
}

}  // namespace tessik
