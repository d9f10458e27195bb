#pragma once
// The program's one window: picks the two folders and the two options,
// starts a mirror run with "COPY", shows its progress every 300 ms and stops
// it or closes with "EXIT".
//
// Threads: every member function runs on the GUI thread. The engine's
// threads reach the window only through the prompt, which posts its
// questions here; the window never blocks waiting for them.
#include <QDialog>
#include <QIcon>
#include <QTimer>

#include "dialog_builder.h"
#include "engine/mirror_engine.h"
#include "gui_prompt.h"
#include "message_box.h"
#include "recent_paths.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tessik {

inline constexpr int kIddMirrorDialog = 102;
inline constexpr int kIdCopy = 1;
inline constexpr int kIdExit = 2;
inline constexpr int kIdComboSource = 1000;
inline constexpr int kIdProgressTotal = 1001;
inline constexpr int kIdProgressFile = 1002;
inline constexpr int kIdComboDest = 1003;
inline constexpr int kIdBrowseSource = 1004;
inline constexpr int kIdBrowseDest = 1005;
inline constexpr int kIdDeleteExtra = 1006;
inline constexpr int kIdTextDir = 1007;
inline constexpr int kIdTextFile = 1008;
inline constexpr int kIdCopySecurity = 1009;
inline constexpr int kIdEditChecked = 1010;
inline constexpr int kIdEditToCopy = 1011;
inline constexpr int kIdEditCopied = 1012;
inline constexpr int kIdEditElapsed = 1013;
inline constexpr int kIdEditRemain = 1014;
inline constexpr int kIdEditSpeed = 1015;
inline constexpr int kIdmAboutBox = 0x0010;
inline constexpr int kIdmPreview = 0x0020;
inline constexpr int kProgressTimerMillis = 300;

class CMirrorDlg : public QDialog {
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

    void LoadRecentPaths();
    void SaveRecentPaths(const QString& source, const QString& dest);

    // For the tests and the screenshot: the engine (to read its state), the
    // pause after each thread start, the controls by template id, the
    // message-box function, which every box of the window and every engine
    // prompt goes through.
    const CMirrorEngine& Engine() const { return m_engine; }
    void SetStartPauseMillis(int millis) { m_nStartPauseMillis = millis; }
    QWidget* Control(int id) const { return m_built.Control(id); }
    void SetMessageBoxFn(MessageBoxFn fn) { m_fnMessageBox = std::move(fn); }
    bool IsProgressTimerActive() const { return m_timer.isActive(); }
    bool IsRunOpen() const { return m_bRunOpen; }
    // The end-of-run line under the buttons; empty before the first run
    // and during a run.
    QString RunEndText() const;
    // The picker the "参照" buttons use; a test may put in its own.
    using PickerFactory = std::function<std::unique_ptr<class CFolderPicker>()>;
    void SetPickerFactory(PickerFactory factory) { m_fnMakePicker = std::move(factory); }
    // How the preview dialog is shown; true starts the run. A test may put
    // in its own.
    using PreviewFn = std::function<bool(class CPreviewDlg&)>;
    void SetPreviewFn(PreviewFn fn) { m_fnPreview = std::move(fn); }

    RecentList m_recentSource;
    RecentList m_recentDest;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BindControls();
    // The run the fields and options ask for; false when a field is empty
    // or the pair was refused (the user told).
    bool ReadRunOptions(RunOptions& options);
    // Starts the run of `options` at once, with the display reset.
    void StartRunNow(const RunOptions& options);
    // With purge on: plans the run and, when it would delete most of the
    // destination, asks OK/Cancel. True lets the run start.
    bool ConfirmDeletions(const RunOptions& options);
    void RunningTick(const ProgressSnapshot& progress);
    // The end of a run, once both threads have ended: joins them, shows the
    // end display, enables "COPY" and, with `report`, tells what the run
    // could not do.
    void FinishRun(bool report);
    // Asks a run to stop and waits, running the event loop, until both
    // engine threads have ended; then finishes the run without a report.
    void StopAndWait();
    void ReportRunProblems(const RunReport& result);
    // The line under the buttons that tells how the last run ended.
    void AddRunEndLine();
    // Resolves the folder `text` of `combo` in place ("~", file://) and puts
    // the result into the field; false, after telling the user why, when it
    // names no folder of this computer from "/" on.
    bool ResolveFolderText(QComboBox& combo, QString& text);
    void ShowRunEnd(const RunReport& result);
    void Browse(QComboBox* combo, const QString& prompt, const QString& caption);
    PromptAnswer MessageBox(const QString& text, PromptButtons buttons);

    CBuiltDialog m_built;
    MessageBoxFn m_fnMessageBox;
    PickerFactory m_fnMakePicker;
    PreviewFn m_fnPreview;
    bool m_bPlanning = false;  // a plan for a preview or the deletion guard is being made
    CGuiPrompt m_prompt;
    CMirrorEngine m_engine;  // after the prompt it asks through
    QTimer m_timer;
    bool m_bRunOpen = false;  // a run was started and is not yet finished
    bool m_bUserStop = false;  // "EXIT" was pressed while the run went
    int m_nStartPauseMillis = RunOptions::kDefaultStartPauseMillis;

    QString m_strSource;  // the folder texts of the current or last run
    QString m_strDest;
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
    QProgressBar* m_progressFile = nullptr;
    QLabel* m_textDir = nullptr;
    QProgressBar* m_progressTotal = nullptr;
    QPushButton* m_buttonCopy = nullptr;
    QCheckBox* m_checkDeleteExtra = nullptr;
    QCheckBox* m_checkCopySecurity = nullptr;
    int m_bDeleteExtra = 0;
    int m_bCopySecurity = 0;
    QIcon m_hIcon;
    QFont m_fontBoxes;  // the template's font of the six read-only boxes
};

}  // namespace tessik
