/*
 * Lets a combo box take a folder dropped on it. AcceptFolderDrops installs one event filter on the
 * box and its text field; the filter asks DroppedFolder for a usable path both while dragging and
 * at the drop, so the two agree on what is accepted.
 */
#include "folder_drop.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace tessik {
namespace {

// Installed on the combo box and on its text field, which would otherwise
// take the drop itself and insert the address as text.
class CFolderDropFilter : public QObject {
public:
    // The combo box is the filter's parent, so Qt deletes the filter along with it.
    CFolderDropFilter(QComboBox& combo) : QObject(&combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Drag enter and drag move events both derive from QDropEvent, so one cast serves
                // both.
                auto* drag = static_cast<QDropEvent*>(event);
                // False passes the event on, which leaves plain text to the field's own handling.
                if (!drag->mimeData()->hasUrls()) return false;
                if (DroppedFolder(*drag->mimeData()).isEmpty()) {
                    drag->ignore();
                } else {
                    drag->setDropAction(Qt::CopyAction);
                    drag->accept();
                }
                // True even after a refusal, or the field would handle the addresses itself.
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (!drop->mimeData()->hasUrls()) return false;
                const QString folder = DroppedFolder(*drop->mimeData());
                if (folder.isEmpty()) {
                    drop->ignore();
                } else {
                    m_combo.setEditText(folder);
                    drop->setDropAction(Qt::CopyAction);
                    drop->accept();
                }
                return true;
            }
            default:
                return false;
        }
    }

private:
    QComboBox& m_combo;
};

}  // namespace

QString DroppedFolder(const QMimeData& mime) {
    for (const QUrl& url : mime.urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        // Files are passed over until a folder turns up. "/data/" becomes "/data", while "/" has
        // size 1 and stays whole.
        if (QFileInfo(path).isDir()) return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
    }
    return {};
}

void AcceptFolderDrops(QComboBox& combo) {
    auto* filter = new CFolderDropFilter(combo);
    combo.setAcceptDrops(true);
    combo.installEventFilter(filter);
    // A combo box that is not editable has no text field, and lineEdit() returns null.
    if (QLineEdit* field = combo.lineEdit()) {
        field->setAcceptDrops(true);
        field->installEventFilter(filter);
    }
}

}  // namespace tessik
