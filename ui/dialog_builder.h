#pragma once
// Turns a dialog template into widgets on a dialog: each control gets the
// template's place, size, text and id, and the tab stops follow the
// template's order.
#include <QDialog>
#include <vector>

#include "dialog_template.h"
#include "dialog_units.h"

namespace tessik {

class CBuiltDialog {
public:
    // The controls in template order.
    std::vector<QWidget*> m_controls;
    CDialogBaseUnits m_units;

    // The control with `id`; nullptr when the template has none.
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }
};

// The dynamic property that carries a control's template id.
inline constexpr char kDialogIdProperty[] = "dialogId";

// Builds `tmpl` onto `dialog`: caption, font, fixed client size and every
// control. Raises std::runtime_error for a control class it does not know.
CBuiltDialog BuildDialog(const CDialogTemplate& tmpl, QDialog& dialog);

}  // namespace tessik
