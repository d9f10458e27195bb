#pragma once
// The About box: the program's icon, its version line and the version
// block's texts, laid out from dialog template 100.
#include <QDialog>

#include "dialog_builder.h"
#include "ui_logic/control_ids.h"

namespace tessik {

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    // Raises std::runtime_error when template 100 is missing (a build fault).
    explicit CAboutBox(QWidget* parent = nullptr);

    const CBuiltDialog& Built() const { return m_built; }

private:
    CBuiltDialog m_built;
};

}  // namespace tessik
