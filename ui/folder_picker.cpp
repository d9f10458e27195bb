#include "folder_picker.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui_logic/picker_paths.h"

namespace tessik {
namespace {

QLabel* StatusLine(QFileDialog& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("tessikStatusText"));
}

QAbstractButton* AcceptButton(QFileDialog& dialog) {
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
    return nullptr;
}

// Keeps the dialog's accept button disabled while the hook refuses the
// selection: the dialog enables the button again on its own after many
// changes (typing, model updates), and each such change is undone here.
class CAcceptGuard : public QObject {
public:
    explicit CAcceptGuard(QObject* parent) : QObject(parent) {}
    bool m_bAllowed = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && !m_bAllowed)
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isEnabled())
                button->setEnabled(false);
        return false;
    }
};

}  // namespace

bool CFolderPicker::ValidateSelection(const QString&, QString&) { return true; }

// Both rules are the shared window logic's, on the file system's bytes.
QString CFolderPicker::NormaliseInitialFolder(const QString& initial) {
    const std::string text = tessik::NormaliseInitialFolder(QFile::encodeName(initial).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(text));
}

QString TrimChosenPath(const QString& path) {
    return QFile::decodeName(
        QByteArray::fromStdString(tessik::TrimChosenPath(QFile::encodeName(path).toStdString(), PathSyntax::Posix)));
}

void CFolderPicker::ApplyValidation(QFileDialog& dialog, const QString& path) {
    QString status;
    // A selection that names no folder (a start folder that does not exist,
    // which the dialog still shows in its name field) cannot be chosen,
    // whatever the hook says; the hook still hears of it.
    const bool hookAllows = ValidateSelection(path, status);
    const bool ok = hookAllows && (path.isEmpty() || QFileInfo(path).isDir());
    if (m_bStatusText)
        if (QLabel* line = StatusLine(dialog)) line->setText(status);
    QAbstractButton* accept = AcceptButton(dialog);
    if (!accept) return;
    auto* guard = accept->findChild<CAcceptGuard*>();
    if (!guard) {
        guard = new CAcceptGuard(accept);
        accept->installEventFilter(guard);
    }
    guard->m_bAllowed = ok;
    accept->setEnabled(ok);
}

bool CFolderPicker::Browse(QWidget* owner) {
    if (!m_strInitial.isEmpty()) m_strInitial = NormaliseInitialFolder(m_strInitial);
    if (!m_strRoot.isEmpty() && !QFileInfo(m_strRoot).isDir()) return false;

    QFileDialog dialog(owner);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, m_strPrompt.isEmpty() ? QStringLiteral("Open") : m_strPrompt);
    if (!m_strCaption.isEmpty()) dialog.setWindowTitle(m_strCaption);
    if (m_bStatusText) {
        auto* line = new QLabel(&dialog);
        line->setObjectName(QStringLiteral("tessikStatusText"));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(line, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (!m_strInitial.isEmpty()) {
        const QFileInfo initial(m_strInitial);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    } else if (!m_strRoot.isEmpty()) {
        dialog.setDirectory(m_strRoot);
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [this, &dialog](const QString& path) { ApplyValidation(dialog, path); });
    // The folder selected when the dialog opens is validated like any other.
    QTimer::singleShot(0, &dialog, [this, &dialog] {
        const QStringList selected = dialog.selectedFiles();
        ApplyValidation(dialog, selected.isEmpty() ? QString() : selected.first());
    });

    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
    m_strPath = chosen.first();
    return true;
}

}  // namespace tessik
