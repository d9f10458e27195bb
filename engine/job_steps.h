#pragma once
// The frame the file and folder jobs' steps share: what a step tells the
// steps after it, and what the finished job answers.
#include "platform/sys_status.h"

namespace tessik {

class JobSteps {
public:
    // What a step tells the steps after it: go on, start again from the
    // source (the user's Retry), the job is done with m_nResult, or it
    // failed on the destination side with the system's code in m_nFailure,
    // which the executor answers.
    enum class Flow { GoOn, Again, Done, Failed };

protected:
    Flow Done(int result) {
        m_nResult = result;
        return Flow::Done;
    }
    Flow FailedWith(int code) {
        m_nFailure = code;
        return Flow::Failed;
    }
    Flow FailedWith(const SysStatus& failure) { return FailedWith(failure.code()); }

    int m_nResult = 1;   // nonzero goes on, zero ends the run
    int m_nFailure = 0;  // the system's code of a destination-side failure
};

}  // namespace tessik
