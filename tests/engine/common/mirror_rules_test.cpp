// The run's decisions on their own: what a file job, a folder job and a
// purge do with what the status queries found.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/mirror_rules.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// Runs the decision functions of the mirror over tables of cases, on statuses built in memory.
// Status makes what a query would have returned, Found wraps it as an entry standing at the
// destination, and kNothing is the look that met nothing. Each table is walked under SCOPED_TRACE,
// so that a failure names its row. Two tests pass the same case first to one function and then to
// another, which keeps what the scan foretells in line with the step the job takes later.
FileStatus Status(EntryKind kind, std::uint64_t size, TimeValue mtime, std::uint32_t mode = 0644) {
    FileStatus status;
    status.m_kind = kind;
    status.m_size = size;
    status.m_mtime = mtime;
    status.m_mode = mode;
    // Only folders and files get an attribute word here; a link or a special entry keeps the one a
    // new FileStatus has. The mode is 0644 for every kind unless the caller gives another, which
    // is why the folders whose mode matters pass 0755.
    if (kind == EntryKind::Directory) status.m_attribute = kAttrDirectory;
    if (kind == EntryKind::File) status.m_attribute = kAttrArchive;
    return status;
}

DestLook Found(const FileStatus& status) { return {true, status}; }
// The look as it is by default. Against it a file is expected to give Create and a folder Make,
// with nothing to clear away first.
const DestLook kNothing{};

TEST(MirrorRules, FileStep) {
    const FileStatus file = Status(EntryKind::File, 100, 5000);
    const FileStatus link = Status(EntryKind::Link, 12, 5000);
    FileStatus readOnlyFile = file;
    // The attribute word and the permission bits both have to say read-only, as they would for one
    // real file. Size and time stay those of `file`, so the row that sets the two against each
    // other can only end in WriteStatus, not in a new copy.
    readOnlyFile.m_attribute |= kAttrReadOnly;
    readOnlyFile.m_mode = 0444;
    struct Case {
        const char* what;
        FileStatus source;
        DestLook dest;
        FileStep step;
    };
    // The rows fix which rule wins. A folder or FIFO in the way is cleared although its time,
    // 9000, is newer than the source's 5000, while a link and a file replace each other without
    // clearing. Another size means Replace even for a newer copy (101 bytes at 6000). With equal
    // sizes only an older copy is replaced: 4999 is, 6000 is not. Permission bits count last, once
    // the content is up to date.
    const Case cases[] = {
        {"nothing at the destination", file, kNothing, FileStep::Create},
        {"same size and time", file, Found(file), FileStep::UpToDate},
        {"the copy newer", file, Found(Status(EntryKind::File, 100, 6000)), FileStep::UpToDate},
        {"the copy older", file, Found(Status(EntryKind::File, 100, 4999)), FileStep::Replace},
        {"another size, newer", file, Found(Status(EntryKind::File, 101, 6000)), FileStep::Replace},
        {"up to date, other permission bits", file, Found(Status(EntryKind::File, 100, 5000, 0600)),
         FileStep::WriteStatus},
        {"up to date, read-only at the source", readOnlyFile, Found(file), FileStep::WriteStatus},
        {"a link where a file goes", file, Found(Status(EntryKind::Link, 100, 5000)), FileStep::Replace},
        {"a file where a link goes", link, Found(Status(EntryKind::File, 12, 5000)), FileStep::Replace},
        {"the link up to date", link, Found(link), FileStep::UpToDate},
        {"a folder in the way", file, Found(Status(EntryKind::Directory, 4096, 9000)), FileStep::ClearAndCreate},
        {"a FIFO in the way", file, Found(Status(EntryKind::Special, 0, 9000)), FileStep::ClearAndCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no likeness given the strict defaults hold: one second older is enough for Replace,
        // and other permission bits lead to WriteStatus.
        EXPECT_EQ(DecideFileStep(c.source, c.dest), c.step);
    }
}

// What the scan (and the counting pass) does with each kind of listed entry,
// by what stands at its destination and what the destination keeps.
TEST(MirrorRules, ScanDecision) {
    using What = ScanDecision::What;
    const FileStatus file = Status(EntryKind::File, 100, 5000);
    const FileStatus folder = Status(EntryKind::Directory, 4096, 5000, 0755);
    Likeness noModes;
    noModes.m_bModes = false;
    Likeness window;
    // A difference equal to the window still counts as the same time: 4998 against 5000 is up to
    // date with this likeness, while 4999 is already too old without it.
    window.m_nTimeWindow = 2;
    struct Case {
        const char* what;
        const char* name;
        FileStatus source;
        DestLook dest;
        // True where the destination holds the entry under another spelling. The folder must then
        // be synced even if its status equals the source's, as the row with "Sub" shows.
        bool respelled;
        Likeness likeness;
        What decided;
        // Whether a folder job is needed. Other permission bits on a folder show here and not in
        // attributesDiffer, which the rows set for files alone.
        bool syncFolder;
        // Whether the scan goes on into the folder. It is independent of syncFolder: a folder that
        // stands as it should needs no job but is still entered, and a disc image folder may need
        // a job but is not entered.
        bool enter;
        bool upToDate;
        // Goes together with upToDate: a copy with mode 0600 against 0644 needs no new content,
        // only its status written. Where the destination keeps no modes it stays false, or each
        // run would find the same difference again.
        bool attributesDiffer;
    };
    const Case cases[] = {
        {"a FIFO, socket or device", "fifo", Status(EntryKind::Special, 0, 5000), kNothing, false, {},
         What::NameAsSpecial, false, false, false, false},
        {"a folder not there yet", "sub", folder, kNothing, false, {}, What::Folder, true, true, false, false},
        {"a folder that stands as it should", "sub", folder, Found(folder), false, {}, What::Folder, false, true,
         false, false},
        {"a folder with other permission bits", "sub", folder, Found(Status(EntryKind::Directory, 4096, 5000, 0700)),
         false, {}, What::Folder, true, true, false, false},
        {"the same, where the destination keeps no modes", "sub", folder,
         Found(Status(EntryKind::Directory, 4096, 5000, 0700)), false, noModes, What::Folder, false, true, false,
         false},
        {"a folder under another spelling", "Sub", folder, Found(folder), true, {}, What::Folder, true, true, false,
         false},
        {"a file where a folder goes", "sub", folder, Found(file), false, {}, What::Folder, true, true, false, false},
        {"a disc image folder: made, never listed", "[DVD] film", folder, kNothing, false, {}, What::Folder, true,
         false, false, false},
        {"a disc image folder that stands", "[DVD] film", folder, Found(folder), false, {}, What::Folder, false,
         false, false, false},
        {"a file not there yet", "f", file, kNothing, false, {}, What::File, false, false, false, false},
        {"a file up to date", "f", file, Found(file), false, {}, What::File, false, false, true, false},
        {"a file older at the destination", "f", file, Found(Status(EntryKind::File, 100, 4999)), false, {},
         What::File, false, false, false, false},
        {"the same within the time window", "f", file, Found(Status(EntryKind::File, 100, 4998)), false, window,
         What::File, false, false, true, false},
        {"a file up to date, other permission bits", "f", file, Found(Status(EntryKind::File, 100, 5000, 0600)),
         false, {}, What::File, false, false, true, true},
        {"the same, where the destination keeps no modes", "f", file,
         Found(Status(EntryKind::File, 100, 5000, 0600)), false, noModes, What::File, false, false, true, false},
        {"a folder where a file goes", "f", file, Found(folder), false, {}, What::File, false, false, false, false},
        {"a link up to date", "l", Status(EntryKind::Link, 12, 5000), Found(Status(EntryKind::Link, 12, 5000)),
         false, {}, What::File, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled by position: name, kind, attributes, size, time. The entry is made from the same
        // status the row calls its source, so the scan sees what a listing of that source would
        // tell. A change to the order of these fields has to be followed in each test that builds
        // a ListedEntry.
        const ListedEntry entry{c.name, c.source.m_kind, c.source.Attributes(), c.source.m_size, c.source.m_mtime};
        const ScanDecision decision = DecideScan(entry, c.dest, c.respelled, c.likeness);
        EXPECT_EQ(decision.m_what, c.decided);
        EXPECT_EQ(decision.m_bSyncFolder, c.syncFolder);
        EXPECT_EQ(decision.m_bEnter, c.enter);
        EXPECT_EQ(decision.m_bUpToDate, c.upToDate);
        EXPECT_EQ(decision.m_bAttributesDiffer, c.attributesDiffer);
    }
    // The closed tag has to stand at the very start of the name. What follows it is free, so
    // "[DVD] film" counts as well as the bare tag.
    EXPECT_TRUE(IsDiscImageFolder("[DVD]"));
    EXPECT_FALSE(IsDiscImageFolder("[DVD"));
    EXPECT_FALSE(IsDiscImageFolder("x[DVD]"));
}

// Each kind of listed source entry against each kind at its destination:
// what the scan does with it, and the step its job then takes (a file job
// for a file or link, a folder job for a folder).
TEST(MirrorRules, EveryKindAgainstEveryKind) {
    using What = ScanDecision::What;
    const FileStatus file = Status(EntryKind::File, 100, 5000);
    // Size and time can therefore not be what brings the Replace when a file meets a link or a
    // link meets a file.
    const FileStatus link = Status(EntryKind::Link, 100, 5000);  // the same size and time as the file
    const FileStatus folder = Status(EntryKind::Directory, 4096, 5000, 0755);
    const FileStatus fifo = Status(EntryKind::Special, 0, 5000);
    struct Case {
        const char* what;
        const char* name;
        FileStatus source;
        DestLook dest;
        What decided;
        bool syncFolder;
        bool enter;
        bool upToDate;
        // Empty where no such job follows. Files and links carry a file step, folders a folder
        // step, and a FIFO neither, since the scan only names it.
        std::optional<FileStep> fileStep;
        std::optional<FolderStep> folderStep;
    };
    // Five sources (file, link, folder, disc image folder, FIFO) against five looks (nothing,
    // file, link, folder, FIFO) make 25 rows. A new kind of entry needs a row against each of the
    // others, on both sides.
    const Case cases[] = {
        {"file, nothing there", "f", file, kNothing, What::File, false, false, false, FileStep::Create, {}},
        {"file over its copy", "f", file, Found(file), What::File, false, false, true, FileStep::UpToDate, {}},
        {"file over a link", "f", file, Found(link), What::File, false, false, false, FileStep::Replace, {}},
        {"file over a folder", "f", file, Found(folder), What::File, false, false, false, FileStep::ClearAndCreate, {}},
        {"file over a FIFO", "f", file, Found(fifo), What::File, false, false, false, FileStep::ClearAndCreate, {}},
        {"link, nothing there", "l", link, kNothing, What::File, false, false, false, FileStep::Create, {}},
        {"link over a file", "l", link, Found(file), What::File, false, false, false, FileStep::Replace, {}},
        {"link over its copy", "l", link, Found(link), What::File, false, false, true, FileStep::UpToDate, {}},
        {"link over a folder", "l", link, Found(folder), What::File, false, false, false, FileStep::ClearAndCreate, {}},
        {"link over a FIFO", "l", link, Found(fifo), What::File, false, false, false, FileStep::ClearAndCreate, {}},
        {"folder, nothing there", "d", folder, kNothing, What::Folder, true, true, false, {}, FolderStep::Make},
        {"folder over a file", "d", folder, Found(file), What::Folder, true, true, false, {}, FolderStep::ClearAndMake},
        {"folder over a link", "d", folder, Found(link), What::Folder, true, true, false, {}, FolderStep::ClearAndMake},
        {"folder over its copy", "d", folder, Found(folder), What::Folder, false, true, false, {}, FolderStep::Keep},
        {"folder over a FIFO", "d", folder, Found(fifo), What::Folder, true, true, false, {}, FolderStep::ClearAndMake},
        {"disc image folder, nothing there", "[DVD]d", folder, kNothing, What::Folder, true, false, false, {},
         FolderStep::Make},
        {"disc image folder over a file", "[DVD]d", folder, Found(file), What::Folder, true, false, false, {},
         FolderStep::ClearAndMake},
        {"disc image folder over a link", "[DVD]d", folder, Found(link), What::Folder, true, false, false, {},
         FolderStep::ClearAndMake},
        {"disc image folder over its copy", "[DVD]d", folder, Found(folder), What::Folder, false, false, false, {},
         FolderStep::Keep},
        {"disc image folder over a FIFO", "[DVD]d", folder, Found(fifo), What::Folder, true, false, false, {},
         FolderStep::ClearAndMake},
        {"FIFO, nothing there", "p", fifo, kNothing, What::NameAsSpecial, false, false, false, {}, {}},
        {"FIFO over a file", "p", fifo, Found(file), What::NameAsSpecial, false, false, false, {}, {}},
        {"FIFO over a link", "p", fifo, Found(link), What::NameAsSpecial, false, false, false, {}, {}},
        {"FIFO over a folder", "p", fifo, Found(folder), What::NameAsSpecial, false, false, false, {}, {}},
        {"FIFO over a FIFO", "p", fifo, Found(fifo), What::NameAsSpecial, false, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListedEntry entry{c.name, c.source.m_kind, c.source.Attributes(), c.source.m_size, c.source.m_mtime};
        const ScanDecision decision = DecideScan(entry, c.dest, false);
        EXPECT_EQ(decision.m_what, c.decided);
        EXPECT_EQ(decision.m_bSyncFolder, c.syncFolder);
        EXPECT_EQ(decision.m_bEnter, c.enter);
        EXPECT_EQ(decision.m_bUpToDate, c.upToDate);
        // Where source and destination are of one kind, both sides of the row hold the very same
        // status, so there is no attribute difference to report. Where the kinds differ the entry
        // is made anew, and the flag has to stay false as well.
        EXPECT_FALSE(decision.m_bAttributesDiffer);
        // The job decides from the same look as the scan did. Were the two to disagree, the scan
        // could pass over a file the job would replace, or queue one that needs nothing.
        if (c.fileStep) EXPECT_EQ(DecideFileStep(c.source, c.dest), *c.fileStep);
        if (c.folderStep) EXPECT_EQ(DecideFolderStep(c.dest), *c.folderStep);
    }
}

// The options that change whether a copy counts as up to date: the time
// window (the destination's grain, or --modify-window), whole-hour shifts
// (--time-shift-ok, up to 14 hours), and whether modes are compared.
TEST(MirrorRules, OptionsThatChangeTheFileStep) {
    // The time is small enough that the longest shifts fall below zero: 50'000 - 50'400 is -400
    // and 50'000 - 54'000 is -4'000. These rows thus also put negative times through the rules.
    const FileStatus file = Status(EntryKind::File, 100, 50'000);
    Likeness window;
    window.m_nTimeWindow = 2;
    Likeness shifts;
    // Only a whole number of hours is forgiven. 46'400 is exactly 3'600 seconds back and passes;
    // 46'399 is one second further and is replaced, as this likeness has no time window set to
    // take up the rest.
    shifts.m_bWholeHourShifts = true;
    Likeness noModes;
    noModes.m_bModes = false;
    struct Case {
        const char* what;
        FileStatus dest;
        Likeness likeness;
        FileStep step;
    };
    // Each option is tried on both sides of its limit: two and three seconds for the window,
    // fourteen and fifteen hours for the shifts. An accepted shift excuses the time alone, so 101
    // bytes against 100 are still replaced an hour back.
    const Case cases[] = {
        {"two seconds older, no window", Status(EntryKind::File, 100, 49'998), {}, FileStep::Replace},
        {"two seconds older, a window of two", Status(EntryKind::File, 100, 49'998), window, FileStep::UpToDate},
        {"three seconds older, a window of two", Status(EntryKind::File, 100, 49'997), window, FileStep::Replace},
        {"an hour older, no shifts taken", Status(EntryKind::File, 100, 46'400), {}, FileStep::Replace},
        {"an hour older, shifts taken", Status(EntryKind::File, 100, 46'400), shifts, FileStep::UpToDate},
        {"fourteen hours older, shifts taken", Status(EntryKind::File, 100, 50'000 - 14 * 3600), shifts,
         FileStep::UpToDate},
        {"fifteen hours older, shifts taken", Status(EntryKind::File, 100, 50'000 - 15 * 3600), shifts,
         FileStep::Replace},
        {"an hour and a second older, shifts taken", Status(EntryKind::File, 100, 46'399), shifts, FileStep::Replace},
        {"an hour older, another size, shifts taken", Status(EntryKind::File, 101, 46'400), shifts,
         FileStep::Replace},
        {"other permission bits", Status(EntryKind::File, 100, 50'000, 0600), {}, FileStep::WriteStatus},
        {"other permission bits, modes not kept", Status(EntryKind::File, 100, 50'000, 0600), noModes,
         FileStep::UpToDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecideFileStep(file, Found(c.dest), c.likeness), c.step);
        const ListedEntry entry{"f", file.m_kind, file.Attributes(), file.m_size, file.m_mtime};
        // The scan must be given the same likeness as the file step above, or the two would judge
        // the copy by different rules.
        const ScanDecision decision = DecideScan(entry, Found(c.dest), false, c.likeness);
        // Ties the scan's two flags to the job's steps. UpToDate is up to date with no attribute
        // difference, WriteStatus is up to date with one, and Replace is neither. Mode 0600
        // against 0644 sets both flags, and the same copy under noModes sets only the first.
        EXPECT_EQ(decision.m_bUpToDate, c.step == FileStep::UpToDate || c.step == FileStep::WriteStatus);
        EXPECT_EQ(decision.m_bAttributesDiffer, c.step == FileStep::WriteStatus);
    }
}

TEST(MirrorRules, FolderStep) {
    struct Case {
        const char* what;
        DestLook dest;
        FolderStep step;
    };
    // The kind alone decides. DecideFolderStep is given no source, so it cannot compare times or
    // modes: the folder here is kept whatever they are, and differing bits are left to the scan's
    // syncFolder. A link counts as something in the way and is cleared, wherever it may lead.
    const Case cases[] = {
        {"nothing there", kNothing, FolderStep::Make},
        {"a folder there", Found(Status(EntryKind::Directory, 0, 1)), FolderStep::Keep},
        {"a file there", Found(Status(EntryKind::File, 3, 1)), FolderStep::ClearAndMake},
        {"a link there", Found(Status(EntryKind::Link, 3, 1)), FolderStep::ClearAndMake},
        {"a FIFO there", Found(Status(EntryKind::Special, 0, 1)), FolderStep::ClearAndMake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecideFolderStep(c.dest), c.step);
    }
}

// Only a destination entry whose source counterpart is provably absent
// goes: a lookup that fails for any other reason keeps it.
TEST(MirrorRules, PurgeStep) {
    struct Case {
        const char* what;
        bool system;
        bool backup;
        bool sourceFound;
        // Why the lookup at the source failed. It has a meaning only while sourceFound is false,
        // so the row with a found source gives None.
        FailureKind failure;
        PurgeStep step;
    };
    // NotFound leads to Delete only while both flags are false: the last two rows carry the same
    // failure and are kept for being the system's entry or the backup folder. NotFolder is kept
    // too, although nothing can lie below a source path that has become a file.
    const Case cases[] = {
        {"the source has no such entry", false, false, false, FailureKind::NotFound, PurgeStep::Delete},
        {"the source has it", false, false, true, FailureKind::None, PurgeStep::Keep},
        {"the source may not be looked at", false, false, false, FailureKind::NoPermission, PurgeStep::Keep},
        {"an I/O error at the source", false, false, false, FailureKind::Other, PurgeStep::Keep},
        {"a name the source cannot take", false, false, false, FailureKind::NameTooLong, PurgeStep::Keep},
        {"a link on the way at the source", false, false, false, FailureKind::FoundLink, PurgeStep::Keep},
        {"a source folder become a file", false, false, false, FailureKind::NotFolder, PurgeStep::Keep},
        {"the system's own entry", true, false, false, FailureKind::NotFound, PurgeStep::Keep},
        {"the backup folder", false, true, false, FailureKind::NotFound, PurgeStep::Keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first three arguments are all bool, so a swapped pair would still compile. The order
        // is system, backup, found.
        EXPECT_EQ(DecidePurgeStep(c.system, c.backup, c.sourceFound, c.failure), c.step);
    }
}

// The attribute word a destination folder gets; its permission bits are
// the source's with the owner's write permission given back where the
// system has them.
TEST(MirrorRules, FolderAttributesAreNeverReadOnly) {
    struct Case {
        const char* what;
        FileAttributes source;
        std::uint32_t word;
    };
    // Hidden and system are carried over to the destination folder, while read-only, compressed
    // and offline are dropped. The directory bit stays in each row.
    const Case cases[] = {
        {"a plain folder", {kAttrDirectory, 0755}, kAttrDirectory},
        {"a private folder", {kAttrDirectory, 0700}, kAttrDirectory},
        {"read-only", {kAttrDirectory | kAttrReadOnly, 0555}, kAttrDirectory},
        {"hidden and system", {kAttrDirectory | kAttrHidden | kAttrSystem, 0755},
         kAttrDirectory | kAttrHidden | kAttrSystem},
        {"compressed and offline", {kAttrDirectory | kAttrCompressed | kAttrOffline, 0755}, kAttrDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileAttributes wanted = FolderAttributesFor(c.source);
        EXPECT_EQ(wanted.word, c.word);
        // The mode is checked against ClearReadOnly and not against a number, because it depends
        // on the system: 0555 becomes 0755 only where there are permission bits. A change inside
        // ClearReadOnly may therefore go unnoticed by this test.
        EXPECT_EQ(wanted.mode, ClearReadOnly(c.source).mode);
    }
}

}  // namespace
}  // namespace tessik
