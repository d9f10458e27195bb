#include "mirror_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "display_fit.h"
#include "screen_fit.h"
#include "folder_drop.h"
#include "folder_picker.h"
#include "about_box.h"
#include "resources.h"
#include "preview_dlg.h"

namespace tessik {

CMirrorDlg::CMirrorDlg(QWidget* parent)
    : QDialog(parent),
      m_fnMessageBox([](QWidget* owner, const QString& text, PromptButtons buttons) {
          return ShowMessageBox(owner, text, buttons);
      }),
      m_fnQuestionBox(ShowQuestionBox),
      m_fnDeletionBox([](QWidget* owner, const QString& text, PromptButtons buttons) {
          // Enter must not delete most of a destination: Cancel is the default.
          return ShowMessageBox(owner, text, buttons, PromptAnswer::Cancel);
      }),
      m_fnReportBox(ShowReportBox),
      m_prompt(this, &m_fnMessageBox, &m_fnQuestionBox),
      // On Linux two folders that differ only in case are two folders.
      m_logic(*this, m_store, m_prompt, SamePathExact) {
    m_fnMakePicker = [] { return std::make_unique<CFolderPicker>(); };
    m_fnPreview = [](CPreviewDlg& preview) { return preview.exec() == QDialog::Accepted; };
    CDialogTemplate tmpl = LoadDialogTemplate(kIddMirrorDialog);
    // The run-end line (two lines), the record line and the filter line go
    // below the template's controls.
    tmpl.m_nFontPoints = FittingFontPoints(tmpl, 4, screen());
    m_built = BuildDialog(tmpl, *this);
    // No minimise or maximise box, as the template's frame gives none.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    BindControls();
    AddRunEndLine();
    AddRecordLine();
    AddFilterLine();
    AcceptFolderDrops(*m_comboSource);
    AcceptFolderDrops(*m_comboDest);

    m_hIcon = AppIcon();
    setWindowIcon(m_hIcon);

    connect(m_buttonCopy, &QPushButton::clicked, this, &CMirrorDlg::OnCopyClicked);
    if (auto* exit = m_built.ControlAs<QPushButton>(kIdExit))
        connect(exit, &QPushButton::clicked, this, &CMirrorDlg::OnExitClicked);
    if (auto* b = m_built.ControlAs<QPushButton>(kIdBrowseSource))
        connect(b, &QPushButton::clicked, this, &CMirrorDlg::OnBrowseSource);
    if (auto* b = m_built.ControlAs<QPushButton>(kIdBrowseDest))
        connect(b, &QPushButton::clicked, this, &CMirrorDlg::OnBrowseDest);
    m_timer.setInterval(kProgressTimerMillis);
    connect(&m_timer, &QTimer::timeout, this, &CMirrorDlg::OnProgressTimer);

    // Shift+F10 opens the context menu, as the menu key does, over the
    // control that has the focus.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QWidget* at = focusWidget() ? focusWidget() : this;
        ShowContextMenu(at->mapToGlobal(at->rect().center()));
    });

    SetPhrases();
    LoadRecentPaths();
    // The first thing a user does is name the source folder.
    m_comboSource->setFocus(Qt::OtherFocusReason);
}

CMirrorDlg::~CMirrorDlg() {
    // The engine's destructor joins its threads; a thread waiting for an
    // answer must get one first, so the wait runs the event loop.
    if (m_logic.IsRunOpen()) m_logic.StopAndWait();
}

void CMirrorDlg::BindControls() {
    auto need = [this](int id) {
        QWidget* w = m_built.Control(id);
        if (!w) throw std::runtime_error("dialog template lacks control " + std::to_string(id));
        return w;
    };
    m_editSpeed = qobject_cast<QLineEdit*>(need(kIdEditSpeed));
    m_editRemain = qobject_cast<QLineEdit*>(need(kIdEditRemain));
    m_editElapsed = qobject_cast<QLineEdit*>(need(kIdEditElapsed));
    m_editCopied = qobject_cast<QLineEdit*>(need(kIdEditCopied));
    m_editToCopy = qobject_cast<QLineEdit*>(need(kIdEditToCopy));
    m_editChecked = qobject_cast<QLineEdit*>(need(kIdEditChecked));
    m_comboDest = qobject_cast<QComboBox*>(need(kIdComboDest));
    m_comboSource = qobject_cast<QComboBox*>(need(kIdComboSource));
    m_textFile = qobject_cast<QLabel*>(need(kIdTextFile));
    m_progressFile = qobject_cast<QProgressBar*>(need(kIdProgressFile));
    m_textDir = qobject_cast<QLabel*>(need(kIdTextDir));
    m_progressTotal = qobject_cast<QProgressBar*>(need(kIdProgressTotal));
    m_buttonCopy = qobject_cast<QPushButton*>(need(kIdCopy));
    m_checkDeleteExtra = qobject_cast<QCheckBox*>(need(kIdDeleteExtra));
    m_checkCopySecurity = qobject_cast<QCheckBox*>(need(kIdCopySecurity));
    const QWidget* bound[] = {m_editSpeed, m_editRemain, m_editElapsed, m_editCopied, m_editToCopy,
                              m_editChecked, m_comboDest, m_comboSource, m_textFile, m_progressFile,
                              m_textDir, m_progressTotal, m_buttonCopy, m_checkDeleteExtra, m_checkCopySecurity};
    for (const QWidget* w : bound)
        if (!w) throw std::runtime_error("dialog template 102 has a control of the wrong kind");
    // Every start shows both options unticked.
    m_checkDeleteExtra->setChecked(false);
    m_checkCopySecurity->setChecked(false);
    m_fontBoxes = m_editSpeed->font();
}

void CMirrorDlg::AddRunEndLine() {
    // Two lines under the two buttons (how the run ended with the counters,
    // then what it did), in the margin the template leaves below them and
    // as much more as the lines need.
    const QRect copy = m_buttonCopy->geometry();
    const QWidget* exit = m_built.Control(kIdExit);
    const int right = exit ? exit->geometry().right() : copy.right();
    const int margin = std::max(0, height() - copy.bottom() - 1);
    const int lineHeight = 2 * fontMetrics().lineSpacing();
    m_textRunEnd = new QLabel(this);
    m_textRunEnd->setObjectName(QStringLiteral("tessikRunEnd"));
    m_textRunEnd->setTextFormat(Qt::PlainText);
    m_textRunEnd->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textRunEnd->setGeometry(copy.left(), copy.bottom() + 1 + margin / 2, right - copy.left() + 1, lineHeight);
    setFixedSize(width(), m_textRunEnd->geometry().bottom() + 1 + margin);
}

PromptAnswer CMirrorDlg::MessageBox(const QString& text, PromptButtons buttons) {
    return m_fnMessageBox(this, text, buttons);
}

std::optional<CopyRequest> CMirrorDlg::ReadRequest() {
    QString source = m_comboSource->currentText();
    QString dest = m_comboDest->currentText();
    // An empty field makes "COPY" do nothing; the logic says so.
    if (!source.isEmpty() && !dest.isEmpty() &&
        (!ResolveFolderText(*m_comboSource, source) || !ResolveFolderText(*m_comboDest, dest)))
        return std::nullopt;
    CopyRequest request;
    request.m_strSource = QFile::encodeName(source).toStdString();
    request.m_strDest = QFile::encodeName(dest).toStdString();
    request.m_bDeleteExtra = m_checkDeleteExtra->isChecked();
    request.m_bCopySecurity = m_checkCopySecurity->isChecked();
    return request;
}

void CMirrorDlg::OnCopyClicked() {
    if (m_logic.IsBusy()) return;
    const std::optional<CopyRequest> request = ReadRequest();
    if (request) m_logic.OnCopyClicked(*request);
}

void CMirrorDlg::OnExitClicked() { m_logic.OnExitClicked(); }

void CMirrorDlg::reject() { OnExitClicked(); }

void CMirrorDlg::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program even during a run: the run is
    // stopped and both threads are waited for first.
    m_logic.OnCloseRequested();
    event->accept();
}

void CMirrorDlg::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->globalPos()); }

void CMirrorDlg::ShowContextMenu(const QPoint& globalPos) {
    // X11 and Wayland give a window no system menu; the About entry lives in
    // the dialog's context menu instead.
    const QString text = LoadResString(kIdsAboutBox);
    if (text.isEmpty()) return;
    QMenu menu(this);
    QAction* about = menu.addAction(text);
    about->setData(kIdmAboutBox);
    QAction* preview = menu.addAction(tr("&Preview..."));
    preview->setData(kIdmPreview);
    preview->setEnabled(!m_logic.IsBusy());
    QAction* filters = menu.addAction(tr("&Filters..."));
    filters->setData(kIdmFilters);
    filters->setEnabled(!m_logic.IsBusy());
    QAction* lastRuns = menu.addAction(tr("&Last runs..."));
    lastRuns->setData(kIdmLastRuns);
    if (CanUndoLastRun()) menu.addAction(tr("&Undo last run..."))->setData(kIdmUndoLastRun);
    if (QAction* chosen = menu.exec(globalPos)) {
        if (chosen->data().toInt() == kIdmUndoLastRun)
            OnUndoLastRun();
        else if (chosen->data().toInt() == kIdmPreview)
            OnPreview();
        else if (chosen->data().toInt() == kIdmFilters)
            OnFilters();
        else if (chosen->data().toInt() == kIdmLastRuns)
            OnLastRuns();
        else
            OnSysCommand(chosen->data().toInt());
    }
}

void CMirrorDlg::OnSysCommand(int nID) {
    if ((nID & 0xFFF0) == kIdmAboutBox) {
        CAboutBox about(this);
        about.exec();
    }
}

}  // namespace tessik
