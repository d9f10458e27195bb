#pragma once
// The program's one window: picks the two folders and the two options,
// starts a mirror run with "COPY", shows its progress every 300 ms and stops
// it or closes with "EXIT".
//
// Threads: every member function runs on the GUI thread. The engine's
// threads reach the window only through the prompt, which posts its
// questions here; the window never blocks waiting for them.
#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QTimer>
#include <vector>

#include "dialog_builder.h"
#include "engine/mirror_engine.h"
#include "gui_prompt.h"
#include "message_box.h"
#include "filter_settings.h"
#include "recent_paths.h"
#include "ui_logic/control_ids.h"
#include "ui_logic/mirror_logic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tessik {

// The preview entry of the context menu, beside the About entry.
inline constexpr int kIdmPreview = 0x0020;
// The entry that opens the folder pair's filter editor.
inline constexpr int kIdmFilters = 0x0050;
// The entry that undoes the last run into the destination (mirror_dlg_undo.cpp).
inline constexpr int kIdmUndoLastRun = 0x00A0;
// The entry that lists the recent records of the folder pair.
inline constexpr int kIdmLastRuns = 0x0060;

// What the window decides (the steps of "COPY", "EXIT" and the close box,
// the tick, the recent lists, the deletion guard, the report) is the shared
// window logic's; this class is the window's widgets, its timer, its message
// boxes and its settings store.
class CMirrorDlg : public QDialog, public IMirrorView {
    Q_OBJECT
public:
    // Raises std::runtime_error when template 102 is missing (a build fault).
    explicit CMirrorDlg(QWidget* parent = nullptr);
    // Stops a run that is still going and waits for both engine threads,
    // answering their prompts meanwhile.
    ~CMirrorDlg() override;

    // The commands.
    void OnCopyClicked();
    void OnExitClicked();
    void OnBrowseSource();
    void OnBrowseDest();
    void OnProgressTimer();
    void OnSysCommand(int nID);
    // The context menu's preview: plans the run of the fields and options,
    // shows the plan, and starts the run as planned when the user says so.
    void OnPreview();
    // The context menu's "Undo last run", offered while the destination's
    // last run kept a journal not yet undone (mirror_dlg_undo.cpp).
    bool CanUndoLastRun() const;
    void OnUndoLastRun();

    void LoadRecentPaths();
    void SaveRecentPaths(const QString& source, const QString& dest);

    // For the tests and the screenshot: the engine (to read its state), the
    // pause after each thread start, the controls by template id, the
    // message-box function, which every box of the window and every engine
    // prompt goes through.
    const CMirrorEngine& Engine() const { return m_logic.Engine(); }
    void SetStartPauseMillis(int millis) { m_logic.SetStartPauseMillis(millis); }
    QWidget* Control(int id) const { return m_built.Control(id); }
    // Every box: the engine's questions are then asked without the choice
    // "Do the same for the rest of this run", and the deletion question
    // goes through `fn` too.
    void SetMessageBoxFn(MessageBoxFn fn) {
        m_fnMessageBox = std::move(fn);
        m_fnQuestionBox = nullptr;
        m_fnDeletionBox = m_fnMessageBox;
        m_fnReportBox = [this](QWidget* owner, const QString& text, const QString&) {
            m_fnMessageBox(owner, text, PromptButtons::Ok);
        };
    }
    // The engine's questions alone, with the choice; after SetMessageBoxFn.
    void SetQuestionBoxFn(QuestionBoxFn fn) { m_fnQuestionBox = std::move(fn); }
    bool IsProgressTimerActive() const { return m_timer.isActive(); }
    bool IsRunOpen() const { return m_logic.IsRunOpen(); }
    // The end-of-run line under the buttons (two lines); empty before the
    // first run and during a run.
    QString RunEndText() const;
    // The picker the "参照" buttons use; a test may put in its own.
    using PickerFactory = std::function<std::unique_ptr<class CFolderPicker>()>;
    void SetPickerFactory(PickerFactory factory) { m_fnMakePicker = std::move(factory); }
    // How the preview dialog is shown; true starts the run. A test may put
    // in its own.
    using PreviewFn = std::function<bool(class CPreviewDlg&)>;
    void SetPreviewFn(PreviewFn fn) { m_fnPreview = std::move(fn); }
    // The context menu's "Filters...": the editor of the rules of the pair
    // in the fields (mirror_dlg_filters.cpp). How it is shown; a test may
    // put in its own.
    void OnFilters();
    using FilterEditorFn = std::function<void(class CFilterEditorDlg&)>;
    void SetFilterEditorFn(FilterEditorFn fn) { m_fnFilterEditor = std::move(fn); }
    // The line that says how many filters the pair in the fields has; empty
    // when it has none.
    QString FiltersText() const;

    const RecentList& RecentSource() const { return m_logic.RecentSource(); }
    const RecentList& RecentDest() const { return m_logic.RecentDest(); }

    // The records of the runs (mirror_dlg_record.cpp): the end line's "Show
    // report" and the context menu's "Last runs..." open them in the
    // viewer, which a test may replace; the notice at the end of a long or
    // troubled run while the window is not active; the runs folder and the
    // notice's threshold, which tests set.
    void OnShowReport();
    void OnLastRuns();
    using ViewerFn = std::function<void(const std::string&)>;
    void SetViewerFn(ViewerFn fn);
    using LastRunsFn = std::function<void(class CLastRunsDlg&)>;
    void SetLastRunsFn(LastRunsFn fn) { m_fnLastRuns = std::move(fn); }
    void SetRunsFolder(const std::string& folder) { m_logic.m_record.m_strRunsFolder = folder; }
    void SetNoticeAfterSeconds(int seconds) { m_logic.m_nNoticeAfterSeconds = seconds; }
    class CRunNotifier& Notifier() { return *m_notifier; }
    // The line under the end-of-run line: the link, or why the record could
    // not be written; empty when there is none.
    QString RecordLinkText() const;
    const std::string& RecordPath() const { return m_strRecordPath; }

    // IMirrorView
    void ShowProgress(const ProgressView& view) override;
    void ShowEnd(const EndView& view) override;
    void ShowRecentLists(const RecentList& source, const RecentList& dest, bool selectFirst) override;
    void SetCopyEnabled(bool enabled) override;
    void StartProgressTimer() override;
    void StopProgressTimer() override;
    void ShowMessage(const std::string& text) override;
    void ShowReport(const std::string& text, const std::string& whole) override;
    bool AskOkCancel(const std::string& text) override;
    void ClearRunEnd() override;
    void WaitUntil(const std::function<bool()>& done) override;
    void WakeWait() override;
    void EndDialog() override;
    void ShowRecordLink(const std::string& recordPath, const std::string& warning) override;
    bool IsActiveWindow() const override;
    void ShowNotice(const RunNotice& notice) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowContextMenu(const QPoint& globalPos);
    // The line of the run's record, under the end-of-run line.
    void AddRecordLine();
    void BindControls();
    // The run the fields and options ask for, the fields resolved ("~",
    // file://); nothing when a field names no folder of this computer (the
    // user told).
    std::optional<CopyRequest> ReadRequest();
    std::string UndoDest() const;  // the destination field's folder, as the engine names it
    // The report's sentences and the deletion question in this window's
    // (translated) words.
    void SetPhrases();
    // The line under the buttons that tells how the last run ended.
    void AddRunEndLine();
    // The line under the options that says when filters are in force for
    // the pair in the fields, kept up to date as the fields change.
    void AddFilterLine();
    void ShowFilterCount();
    // Resolves the folder `text` of `combo` in place ("~", file://) and puts
    // the result into the field; false, after telling the user why, when it
    // names no folder of this computer from "/" on.
    bool ResolveFolderText(QComboBox& combo, QString& text);
    void Browse(QComboBox* combo, const QString& prompt, const QString& caption);
    PromptAnswer MessageBox(const QString& text, PromptButtons buttons);

    CBuiltDialog m_built;
    // The event loops of the waits going on (WaitUntil), innermost last;
    // the GUI thread's alone.
    std::vector<QEventLoop*> m_waitLoops;
    MessageBoxFn m_fnMessageBox;
    QuestionBoxFn m_fnQuestionBox;  // the engine's questions; null: m_fnMessageBox without the choice
    MessageBoxFn m_fnDeletionBox;   // the question before a large deletion
    ReportBoxFn m_fnReportBox;      // the end-of-run report
    PickerFactory m_fnMakePicker;
    PreviewFn m_fnPreview;
    FilterEditorFn m_fnFilterEditor;
    CGuiPrompt m_prompt;
    CSettingsStore m_store;
    CSettingsFilterStore m_filterStore;
    CMirrorLogic m_logic;  // after the prompt and the store it uses
    QTimer m_timer;
    QLineEdit* m_editSpeed = nullptr;
    QLineEdit* m_editRemain = nullptr;
    QLineEdit* m_editElapsed = nullptr;
    QLineEdit* m_editCopied = nullptr;
    QLineEdit* m_editToCopy = nullptr;
    QLineEdit* m_editChecked = nullptr;
    QComboBox* m_comboDest = nullptr;
    QComboBox* m_comboSource = nullptr;
    QLabel* m_textFile = nullptr;
    QLabel* m_textRunEnd = nullptr;
    QLabel* m_textFilters = nullptr;
    QLabel* m_linkRecord = nullptr;
    std::string m_strRecordPath;  // the last run's record; empty: none
    ViewerFn m_fnViewer;
    LastRunsFn m_fnLastRuns;
    class CRunNotifier* m_notifier = nullptr;  // a child of the window
    QProgressBar* m_progressFile = nullptr;
    QLabel* m_textDir = nullptr;
    QProgressBar* m_progressTotal = nullptr;
    QPushButton* m_buttonCopy = nullptr;
    QCheckBox* m_checkDeleteExtra = nullptr;
    QCheckBox* m_checkCopySecurity = nullptr;
    QIcon m_hIcon;
    QFont m_fontBoxes;  // the template's font of the six read-only boxes
    bool m_bCopyHadFocus = false;  // "COPY" had the focus when a run or plan disabled it
};

}  // namespace tessik
