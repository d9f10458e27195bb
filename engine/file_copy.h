#pragma once
// One file job (Run::CopyOneFile), step by step: the source and the
// destination are looked at, the step is decided (mirror_rules.h), and an
// executor carries it out. The run's executor writes the copy under a
// temporary name in the destination folder, checks it, gives it the
// source's security information and status, renames it into place and
// records it; a plan's executor records the same actions and writes
// nothing, so a preview is the run's own decisions. Each step is one
// member; what the steps share (the open files, the folders, the temporary
// while it stands) is the object's state, so a failure at any step finds
// what there is to clean up. Made on the stack of the worker that runs the
// job, used by that thread alone, for one job.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "job_steps.h"
#include "mirror_rules.h"
#include "platform/file.h"
#include "platform/file_status.h"
#include "platform/prompt.h"
#include "platform/sys_status.h"

namespace tessik {

class Run;
class Worker;
class CFolder;
class CFolderCursor;

class FileCopy : public JobSteps {
public:
    // Carries out what the job decided: the run's executor does the work,
    // a plan's records it. One call per decided step or failure, none per
    // system call.
    class Executor {
    public:
        virtual ~Executor() = default;
        // Whether the source file is opened as it is looked at, to be copied
        // from; a plan reads its status alone.
        virtual bool OpensSource() const = 0;
        // A question the job puts to the user; the answer.
        virtual PromptAnswer Ask(FileCopy& job, Question question) = 0;
        // The folder that holds the destination path cannot be opened (the
        // system's `code`, the folder that failed in `failedFolder`), or the
        // status of what stands there cannot be read (`failedFolder` null).
        virtual Flow DestUnseen(FileCopy& job, int code, const std::string* failedFolder) = 0;
        // Carries out the step decided (m_step).
        virtual Flow Carry(FileCopy& job) = 0;
        // A failure on the destination side (the system's `code`); the
        // job's result.
        virtual int Failed(FileCopy& job, int code) = 0;
    };
    // The run's executor: it writes.
    static Executor& Writes();

    FileCopy(Run& run, Worker& worker, const std::string& source, const std::string& dest,
             Executor& executor = Writes(), DestHint hint = DestHint::Look);
    ~FileCopy();
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;

    // Carries out the job: nonzero goes on, zero ends the run. Every failure
    // is put to the user once.
    int Copy();

private:
    friend class PlanRecorder;
    class RunWrites;

    // The source and destination looked at and the step decided.
    Flow Observe();
    // The source's folder and status; what stands there must be a file or a link.
    Flow ObserveSource();
    // The destination's folder and status, and the step they make.
    Flow ObserveDest();
    // Where size and time say up to date and the run compares content: the
    // content decides.
    Flow CompareContent();
    // Where the data is there already, whether the security information
    // differs (with the security option).
    Flow CompareSecurity();

    // The run's writes. A file whose data is there already gets its
    // security information or its attributes alone.
    Flow WriteStatusOnly();
    // The copy made under a temporary name and put in place.
    Flow CopyIntoPlace();
    // The source opened for reading (a link's target text read).
    Flow OpenSource();
    // A source-side failure: Ignore passes the file over, Retry starts again
    // from the source's status, anything else stops the run.
    Flow AskSourceSide(Question question);

    // A further name of a source file whose first name this run copied:
    // made a name of that copy (Done with the job's result); GoOn when the
    // file is to be copied on its own.
    Flow LinkAsFurtherName();
    // Makes the temporary, a fresh name of our own; Again when the
    // destination folder had been removed and is to be looked for afresh.
    Flow CreateTemporary();
    // The temporary `name` now stands: it is the copy's, and the test's
    // hook (RunOptions::m_fnTemporaryMade) is told.
    void TemporaryMade(const std::string& name);
    // Fills the temporary and checks it, the bytes copied in m_nCopied.
    // Raises CopyRefused where the copy is not what was read; a failed read
    // or write is Failed.
    Flow FillTemporary();
    Flow CopyData();
    // Gives the temporary the source's security information and status,
    // where the copy's data loop has not given the status already.
    Flow GiveTemporaryStatus();
    // Whether the status is written through the open temporary: without
    // the security option (which writes by name first), for a file.
    bool StatusThroughHandle() const;
    // What must go before the rename (an entry in the way, an older copy
    // into the backup folder).
    Flow ClearTheWay();
    // Renames the temporary to the real name and records the copy.
    int PutInPlace();
    // Where the destination was not looked at: the rename that refuses a
    // taken name. Done when it placed the copy; GoOn when the name was taken
    // after all (or the file system cannot refuse), the destination then
    // looked at and the step decided again, for the way to be cleared and
    // the plain rename.
    Flow PlaceWithoutLook();
    // The copy stands under its real name: recorded; the job's result.
    int Placed(std::uint64_t copied);
    // The rename to the real name failed with the system's `code`: the
    // temporary goes, and the user is told; the job's result.
    int RenameFailed(int code);
    // Records a copy the run made (Copy or Update).
    void RecordMade(std::uint64_t copied);

    // The answers to failures met by Copy().
    int FailedOnDestination(int code);
    int Failed(Question question);
    void RemoveTemporary();

    // With several workers the file bar and text follow one file at a time:
    // a worker that finds them free takes them until its file is done, at
    // its start or between two chunks (a large file copied beside small
    // ones is shown once they are done).
    struct ShownUntilDone {
        std::atomic<int>& shownBy;
        int worker;
        bool shown = false;
        bool Take();
        ~ShownUntilDone();
    };

    Run& m_run;
    Worker& m_worker;
    const std::string& m_source;
    const std::string& m_dest;
    Executor& m_executor;
    ShownUntilDone m_shown;
    // Where this is the first name of a source file with several, the other
    // names wait for its copy; they learn how it ended when the job ends.
    bool m_bFirstNameCopied = false;
    CFolderCursor& m_sourceCursor;
    CFolderCursor& m_destCursor;

    CFile m_sourceFile;
    CFile m_destFile;
    const CFolder* m_pSourceFolder = nullptr;
    std::string m_strSourceName;
    const CFolder* m_pDestFolder = nullptr;
    std::string m_strDestName;
    FileStatus m_sourceStatus;
    DestLook m_destLook;
    std::optional<std::string> m_linkTarget;
    FileStep m_step = FileStep::Create;
    // With the security option, for a file whose data is there already.
    bool m_bSecurityDiffers = false;
    bool m_bSourceFolderRefreshed = false;  // its handle was found removed and opened afresh
    bool m_bDestFolderRefreshed = false;    // the same for the destination's folder
    // DestHint::FolderMadeEmpty: the destination is not looked at, and the
    // step is Create until the rename finds the name taken.
    DestHint m_hint;
    bool m_bLookSkipped = false;
    // The temporary in the destination folder, while it stands there.
    std::string m_strTemporary;
    std::uint64_t m_nCopied = 0;  // the bytes the temporary was filled with
};

}  // namespace tessik
