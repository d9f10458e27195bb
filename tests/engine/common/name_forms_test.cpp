// Names at a destination that takes the composed and the decomposed Unicode
// forms of a name for one (HFS+, NAS shares that serve Macs): the key every
// match of a destination name with a source name goes by, the rules built
// on it, and whole runs against a local folder given such a destination's
// answers, on both systems.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/common/fat_stand_in.h"
#include "engine/destination_rules.h"
#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "platform/name_form.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

const std::string kCafeComposed = "caf\xc3\xa9";      // é as one code point
const std::string kCafeDecomposed = "cafe\xcc\x81";   // e and a combining acute accent
const std::string kCafeUpperDecomposed = "CAFE\xcc\x81";
const std::string kHanComposed = "\xed\x95\x9c";                     // 한 as one syllable
const std::string kHanDecomposed = "\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab";  // its three jamo
const std::string kAngstromSign = "\xe2\x84\xab";     // U+212B, canonically Å
const std::string kARing = "\xc3\x85";                // U+00C5 Å

VolumeCaps Caps(bool foldsCase, bool foldsForm, bool decomposes) {
    VolumeCaps caps;
    caps.m_bFoldsCase = foldsCase;
    caps.m_bFoldsForm = foldsForm;
    caps.m_bDecomposesNames = decomposes;
    return caps;
}

TEST(NameForms, FormsOfANameAsTheSystemNormalisesThem) {
    struct Case {
        std::string name;
        std::string decomposed;
        std::string composed;
    };
    const Case cases[] = {
        {kCafeComposed, kCafeDecomposed, kCafeComposed},
        {kCafeDecomposed, kCafeDecomposed, kCafeComposed},
        {kHanComposed, kHanDecomposed, kHanComposed},
        {kAngstromSign, "A\xcc\x8a", kARing},  // a singleton: no form keeps it
        {"plain.txt", "plain.txt", "plain.txt"},
        {"raw\xff" + kCafeComposed, "raw\xff" + kCafeComposed, "raw\xff" + kCafeComposed},  // no UTF-8: as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecomposedForm(c.name), c.decomposed);
        EXPECT_EQ(ComposedForm(c.name), c.composed);
    }
}

TEST(NameForms, KeyMakesOneNameOfWhatTheDestinationTakesForOne) {
    const VolumeCaps exact = Caps(false, false, false);
    const VolumeCaps foldsCase = Caps(true, false, false);
    const VolumeCaps foldsForm = Caps(false, true, false);
    const VolumeCaps decomposes = Caps(false, false, true);
    const VolumeCaps hfsPlus = Caps(true, true, true);
    struct Case {
        const char* what;
        std::string a;
        std::string b;
        VolumeCaps caps;
        bool same;
    };
    const Case cases[] = {
        {"two forms, exact destination", kCafeComposed, kCafeDecomposed, exact, false},
        {"two forms, case folded only", kCafeComposed, kCafeDecomposed, foldsCase, false},
        {"two forms, forms folded", kCafeComposed, kCafeDecomposed, foldsForm, true},
        {"two forms, stored decomposed", kCafeComposed, kCafeDecomposed, decomposes, true},
        {"Hangul syllable and its jamo", kHanComposed, kHanDecomposed, foldsForm, true},
        {"Angstrom sign and A with ring", kAngstromSign, kARing, foldsForm, true},
        {"case and form, forms folded only", kCafeComposed, kCafeUpperDecomposed, foldsForm, false},
        {"case and form, case folded only", kCafeComposed, kCafeUpperDecomposed, foldsCase, false},
        {"case and form, both folded", kCafeComposed, kCafeUpperDecomposed, hfsPlus, true},
        {"case alone, forms folded only", "Readme", "README", foldsForm, false},
        {"case alone, both folded", "Readme", "README", hfsPlus, true},
        {"an accent is no form", kCafeComposed, "cafe", hfsPlus, false},
        {"bytes that are no UTF-8", "raw\xff", "raw\xff", hfsPlus, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameKey(c.a, c.caps) == NameKey(c.b, c.caps), c.same);
    }
    EXPECT_FALSE(JoinsNames(exact));
    EXPECT_TRUE(JoinsNames(foldsCase));
    EXPECT_TRUE(JoinsNames(foldsForm));
    EXPECT_TRUE(JoinsNames(decomposes));
}

// Whether the destination entry already bears its source's name as far as
// it can; where not, the run renames it.
TEST(NameForms, EntryThatDiffersInFormIsRenamedOnlyWhereARenameCanChangeIt) {
    struct Case {
        const char* what;
        std::string dest;
        std::string source;
        VolumeCaps caps;
        bool spelled;
    };
    const Case cases[] = {
        {"the same bytes", kCafeComposed, kCafeComposed, Caps(false, true, false), true},
        {"form differs, forms kept", kCafeDecomposed, kCafeComposed, Caps(false, true, false), false},
        {"form differs, stored decomposed", kCafeDecomposed, kCafeComposed, Caps(false, true, true), true},
        {"case differs, stored decomposed", kCafeUpperDecomposed, kCafeComposed, Caps(true, true, true), false},
        {"case differs", "README", "Readme", Caps(true, false, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SpelledAsSource(c.dest, c.source, c.caps), c.spelled);
    }
}

TEST(NameForms, ReasonForTwoNamesTheDestinationCannotTellApartShowsTheirForms) {
    const std::string mixed = "R\xc3\xa9sume\xcc\x81";  // Résumé, the first é composed, the second not
    struct Case {
        std::string passedOver;
        std::string kept;
        std::string reason;
    };
    const Case cases[] = {
        {kCafeDecomposed, kCafeComposed,
         "the destination does not tell " + kCafeDecomposed + " (decomposed) from " + kCafeComposed +
             " (composed), the same name in two Unicode forms"},
        {mixed, "R\xc3\xa9sum\xc3\xa9",
         "the destination does not tell " + mixed + " (partly composed) from R\xc3\xa9sum\xc3\xa9" +
             " (composed), the same name in two Unicode forms"},
        {"README.txt", "Readme.txt", "the destination does not tell README.txt from Readme.txt"},
        {kCafeUpperDecomposed, kCafeComposed,
         "the destination does not tell " + kCafeUpperDecomposed + " from " + kCafeComposed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passedOver);
        EXPECT_EQ(NameClashReason(c.passedOver, c.kept), c.reason);
    }
}

test::StandInOutcome MirrorWithDelete(const std::string& source, const std::string& dest, const VolumeCaps& caps) {
    return test::RunAgainst(source, dest, caps, true);
}

// Both forms in the source: the first in listing order is mirrored, the
// other named with the reason, the same on every run.
TEST(NameFormsRun, BothFormsOfANameAreMirroredOnce) {
    test::TempTree tree;
    tree.WriteFile("src/" + kCafeComposed, "composed");
    tree.WriteFile("src/" + kCafeDecomposed, "decomposed");
    std::string passedOver;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("run " + std::to_string(pass + 1));
        const test::StandInOutcome run = MirrorWithDelete(tree.Path("src"), tree.Path("dst"), Caps(false, true, false));
        EXPECT_EQ(run.report.m_end, RunEnd::Completed);
        ASSERT_EQ(run.report.m_refusedEntries.size(), 1u);
        const RefusedEntry& refused = run.report.m_refusedEntries[0];
        const bool composedKept = refused.m_strPath == tree.Path("src/" + kCafeDecomposed);
        EXPECT_EQ(refused.m_strReason, composedKept ? NameClashReason(kCafeDecomposed, kCafeComposed)
                                                    : NameClashReason(kCafeComposed, kCafeDecomposed));
        EXPECT_EQ(tree.Exists("dst/" + kCafeComposed), composedKept);
        EXPECT_NE(tree.Exists("dst/" + kCafeDecomposed), composedKept);
        if (pass == 0) passedOver = refused.m_strPath;
        EXPECT_EQ(refused.m_strPath, passedOver);
        if (pass > 0) {
            EXPECT_EQ(run.report.m_nCopied, 0);
        }
    }
}

// The purge keeps a destination entry whose name is a source entry's in
// another form: on a destination that stores names decomposed it is that
// entry's copy, even where a lookup of the source's form misses it.
TEST(NameFormsRun, PurgeKeepsAnEntryNamedInTheOtherForm) {
    test::TempTree tree;
    tree.WriteFile("src/" + kCafeComposed, "menu");
    tree.WriteFile("src/" + kHanComposed + "/inside.txt", "in");
    tree.WriteFile("dst/" + kCafeDecomposed, "menu");
    tree.WriteFile("dst/" + kHanDecomposed + "/inside.txt", "in");
    tree.WriteFile("dst/gone.txt", "extra");
    const test::StandInOutcome run = MirrorWithDelete(tree.Path("src"), tree.Path("dst"), Caps(false, false, true));
    EXPECT_EQ(run.report.m_end, RunEnd::Completed);
    EXPECT_TRUE(tree.Exists("dst/" + kCafeDecomposed));
    EXPECT_TRUE(tree.Exists("dst/" + kHanDecomposed + "/inside.txt"));
    EXPECT_FALSE(tree.Exists("dst/gone.txt"));
}

}  // namespace
}  // namespace tessik
