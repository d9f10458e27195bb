#pragma once
// One folder job (Run::SyncDirectory), step by step: the source folder and
// what stands at its destination path are looked at through handles, the
// step is decided (mirror_rules.h), and an executor carries it out. The
// run's executor writes: a folder that stands gets the source's security
// information and attributes where they differ, a missing one is made under
// a temporary name, given them there and renamed into place, so it stands
// under its real name only once complete. A plan's executor records the
// same actions and writes nothing, so a preview is the run's own decisions.
// Made on the stack of the worker that runs the job, used by that thread
// alone, for one job.
#include <optional>
#include <string>

#include "job_steps.h"
#include "mirror_rules.h"
#include "platform/file_status.h"
#include "platform/folder.h"
#include "platform/prompt.h"

namespace tessik {

class Run;
class Worker;
class CFolderCursor;

class FolderSync : public JobSteps {
public:
    // Carries out what the job decided: the run's executor does the work,
    // a plan's records it. One call per decided action or failure.
    class Executor {
    public:
        virtual ~Executor() = default;
        // A question the job puts to the user; the answer.
        virtual PromptAnswer Ask(FolderSync& job, Question question) = 0;
        // The folder that holds the destination path cannot be opened (the
        // system's `code`, the folder that failed in `failedFolder`), or the
        // status of what stands there cannot be read (`failedFolder` null).
        virtual Flow DestUnseen(FolderSync& job, int code, const std::string* failedFolder) = 0;
        // A folder stands there: its security information and attributes
        // are brought to the source's where they differ.
        virtual Flow WriteStatus(FolderSync& job, bool securityDiffers, bool attributesDiffer) = 0;
        // Nothing stands there, or something else does: the folder is made.
        virtual Flow Make(FolderSync& job) = 0;
        // A failure on the destination side (the system's `code`).
        virtual int Failed(FolderSync& job, int code) = 0;
    };
    // The run's executor: it writes.
    static Executor& Writes();

    FolderSync(Run& run, Worker& worker, const std::string& source, const std::string& dest,
               Executor& executor = Writes());
    FolderSync(const FolderSync&) = delete;
    FolderSync& operator=(const FolderSync&) = delete;

    // Carries out the job: nonzero goes on, zero ends the run.
    int Sync();

private:
    friend class PlanRecorder;
    class RunWrites;

    // The source folder, looked at from its parent ("root/." is the root
    // itself), and the attributes its copy should carry.
    Flow ObserveSource();
    // What stands at the destination path, and the step it makes.
    Flow ObserveDest();
    // A folder stands there: opened, its security and attributes compared.
    Flow ObserveKept();
    // A link found where a destination folder was: never entered, passed
    // over at the user's word.
    Flow PassOverLink(const std::string& path, int code);
    // Records the status write of a folder that stood (or, for the run's own
    // destination made empty by its lock, its making).
    void RecordKept(bool changed);

    // The run's writes.
    Flow WriteKeptStatus(bool securityDiffers, bool attributesDiffer);
    Flow MakeFolder();
    // Makes the folder under its real name (the run's own destination) or
    // under a fresh temporary name; the name made in `made`.
    Flow CreateFolder(bool direct, std::string& made);
    // Gives the folder made as `made` the source's security and attributes.
    Flow GiveMadeStatus(const std::string& made);
    // Renames the temporary to the real name, an entry in the way gone first.
    Flow PutInPlace();
    int FailedOnDestination(int code);

    Run& m_run;
    Worker& m_worker;
    const std::string& m_source;
    const std::string& m_dest;
    Executor& m_executor;
    CFolderCursor& m_sourceCursor;
    CFolderCursor& m_destCursor;

    const CFolder* m_pSourceFolder = nullptr;
    std::string m_strSourceName;  // empty for the source root itself
    FileAttributes m_wanted;      // what the destination folder should carry
    const CFolder* m_pParent = nullptr;
    std::string m_strName;
    DestLook m_destLook;
    FolderStep m_step = FolderStep::Make;
    CFolder m_kept;  // the folder that stands, once opened
    // The folder made under a temporary name, while it stands there.
    std::string m_strTemporary;
};

}  // namespace tessik
