#pragma once
// A folder dragged from the file manager onto a folder field fills the
// field with its path. Drags of anything else that comes as addresses (a
// file, a folder of another computer) are refused, rather than the field's
// default of inserting the address text; plain text drops stay the field's
// own.
#include <QObject>
#include <QString>

class QComboBox;
class QMimeData;

namespace tessik {

// The first local folder among the addresses of `mime`; empty when there
// is none.
QString DroppedFolder(const QMimeData& mime);

// Makes `combo` (and its text field) take dropped folders.
void AcceptFolderDrops(QComboBox& combo);

}  // namespace tessik
