#include "about_box.h"

#include <QLabel>
#include <QPushButton>

#include "res/version.h"
#include "resources.h"

namespace tessik {

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
    m_built = BuildDialog(LoadDialogTemplate(kIddAboutBox), *this);
    setWindowIcon(AppIcon());
    // The template leaves the second line to the program: the version
    // block's product name and version, which Linux shows nowhere else.
    if (m_built.m_controls.size() > 2)
        if (auto* line = qobject_cast<QLabel*>(m_built.m_controls[2]))
            line->setText(tr(TESSIK_PRODUCT_NAME) + QStringLiteral(" " TESSIK_VERSION));
    setToolTip(tr(TESSIK_FILE_DESCRIPTION) + QStringLiteral("\n" TESSIK_INTERNAL_NAME " " TESSIK_FILE_VERSION_TEXT));
    if (auto* ok = m_built.ControlAs<QPushButton>(1)) connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tessik
