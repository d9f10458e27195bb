#pragma once
// What a window offers the shared window logic: its controls, its timer, its
// message box and its event loop. The Qt window and the Win32 window each
// implement it; the logic decides what they show and when.
//
// Threads: every function is called on the GUI thread.
#include <functional>
#include <string>

#include "progress_view.h"
#include "recent_list.h"
#include "run_records.h"

namespace tessik {

class IMirrorView {
public:
    virtual ~IMirrorView() = default;

    // Both bars, both texts and the six boxes, every one of them set.
    virtual void ShowProgress(const ProgressView& view) = 0;
    // The end display (run_end.h has the rules): both bars as `view` has
    // them, both texts empty, the three counters, the remaining time empty,
    // the end-of-run line; the elapsed time and speed boxes are left as
    // they are.
    virtual void ShowEnd(const EndView& view) = 0;
    // Empties the end-of-run line: a new "COPY" is under way.
    virtual void ClearRunEnd() {}
    // Empties both combo boxes' lists and inserts the non-empty entries,
    // newest at the top (inserting at index 0 from the oldest on). With
    // `selectFirst` both fields then show entry 0; without, both are empty.
    virtual void ShowRecentLists(const RecentList& source, const RecentList& dest, bool selectFirst) = 0;
    virtual void SetCopyEnabled(bool enabled) = 0;
    // Timer 100, every 300 ms, whose ticks call CMirrorLogic::OnProgressTimer.
    virtual void StartProgressTimer() = 0;
    virtual void StopProgressTimer() = 0;
    // A message box with OK alone, captioned with the application name.
    virtual void ShowMessage(const std::string& text) = 0;
    // The end-of-run report: `text` as the box shows it, `whole` with every
    // entry (the same when no list was cut short), for the user to scroll
    // through and copy.
    virtual void ShowReport(const std::string& text, const std::string& whole) {
        (void)whole;
        ShowMessage(text);
    }
    // The question before a large deletion: a message box with OK and
    // Cancel, Cancel the default button (Enter must not delete); true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
    // A finished run, after the end display and before the report, for a
    // window that tells how the run ended; nothing by default.
    virtual void RunFinished(const RunReport& report, bool stopAskedByUser) {
        (void)report;
        (void)stopAskedByUser;
    }
    // After the end display: the record of the run just finished, for the
    // end-of-run line's "Show report" (`recordPath` empty: none), or why it
    // could not be written (`warning`, one line; empty when it could).
    virtual void ShowRecordLink(const std::string& recordPath, const std::string& warning) {
        (void)recordPath;
        (void)warning;
    }
    // Whether the window is the one the user works in; a notice is shown
    // only while it is not.
    virtual bool IsActiveWindow() const { return true; }
    // A desktop notice of how a run ended (run_records.h); clicked, it
    // opens the record.
    virtual void ShowNotice(const RunNotice& notice) { (void)notice; }
    // Runs the window's event loop until `done` holds, so that the copy
    // thread's prompts are still shown and answered meanwhile. `done` is
    // looked at when the wait begins and again after each WakeWait, never
    // by the clock: whatever makes it hold calls WakeWait afterwards.
    virtual void WaitUntil(const std::function<bool()>& done) = 0;
    // Any thread: a WaitUntil going on, or the next one to begin, looks at
    // its condition again.
    virtual void WakeWait() = 0;
    // Ends the modal dialog with the cancel result.
    virtual void EndDialog() = 0;
};

}  // namespace tessik
