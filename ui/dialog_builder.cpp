#include "dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QEvent>
#include <stdexcept>

#include "resources.h"
#include "translations.h"

namespace tessik {
namespace {

QWidget* MakeButton(const CControlTemplate& c, QWidget* parent) {
    switch (c.m_nStyle & kBsTypeMask) {
        case kBsAutoCheckBox:
            return new QCheckBox(TranslatedTemplateText(c.m_strText), parent);
        case kBsGroupBox: {
            auto* box = new QGroupBox(TranslatedTemplateText(c.m_strText), parent);
            // A group box only frames its neighbours; clicks go through it
            // to the controls it frames, as they do on Windows.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            return box;
        }
        default: {
            auto* button = new QPushButton(TranslatedTemplateText(c.m_strText), parent);
            if ((c.m_nStyle & kBsTypeMask) == kBsDefPushButton) button->setDefault(true);
            return button;
        }
    }
}

QWidget* MakeStatic(const CControlTemplate& c, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if ((c.m_nStyle & kSsTypeMask) == kSsIcon) {
        // An icon static shows the icon at its own size, as Windows sizes
        // the control to the icon.
        const QPixmap pixmap = c.m_nIcon == kIdrMainFrame ? AppIconPixmap() : QPixmap();
        label->setPixmap(pixmap);
        return label;
    }
    label->setText(TranslatedTemplateText(c.m_strText));
    Qt::Alignment vertical = (c.m_nStyle & kSsCenterImage) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(Qt::AlignLeft | vertical);
    if (c.m_nExStyle & kWsExClientEdge) label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return label;
}

QWidget* MakeEdit(const CControlTemplate& c, QWidget* parent) {
    auto* edit = new QLineEdit(c.m_strText, parent);
    edit->setReadOnly((c.m_nStyle & kEsReadOnly) != 0);
    edit->setAlignment(((c.m_nStyle & kEsRight) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    edit->setFrame((c.m_nStyle & kWsBorder) != 0 || (c.m_nExStyle & kWsExClientEdge) != 0);
    return edit;
}

QWidget* MakeCombo(const CControlTemplate&, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // The lists are filled in recency order by inserting at the top; the
    // box itself never adds, removes or sorts items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setDuplicatesEnabled(true);
    // The field holds exactly what the user typed or chose: a recent folder
    // that extends the typed text is offered in a list, never filled in, as
    // an inline completion would turn "/data/bk" into "/data/bk-old" and a
    // run with the delete box ticked would purge the wrong folder. Folder
    // names differ by case on Linux, so the offer does too.
    if (QCompleter* completer = combo->completer()) {
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setCaseSensitivity(Qt::CaseSensitive);
    }
    return combo;
}

QWidget* MakeProgress(const CControlTemplate&, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QWidget* MakeControl(const CControlTemplate& c, QWidget* parent) {
    const QString cls = c.m_strClass.toLower();
    if (cls == QLatin1String("button")) return MakeButton(c, parent);
    if (cls == QLatin1String("static")) return MakeStatic(c, parent);
    if (cls == QLatin1String("edit")) return MakeEdit(c, parent);
    if (cls == QLatin1String("combobox")) return MakeCombo(c, parent);
    if (cls == QLatin1String("msctls_progress32")) return MakeProgress(c, parent);
    throw std::runtime_error("unknown control class " + c.m_strClass.toStdString());
}

bool IsGroupBox(const CControlTemplate& c) {
    return c.m_strClass.compare(QLatin1String("button"), Qt::CaseInsensitive) == 0 &&
           (c.m_nStyle & kBsTypeMask) == kBsGroupBox;
}

// A group box's mnemonic moves the focus to the first control it frames
// that takes the keyboard, as a frame's mnemonic does on Windows. The group
// box takes its mnemonic's shortcut itself, but looks for the control among
// its own children, and the framed controls are the dialog's.
class CFrameMnemonic : public QObject {
public:
    CFrameMnemonic(QGroupBox* frame, QWidget* target) : QObject(frame), m_pTarget(target) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return QObject::eventFilter(watched, event);
        m_pTarget->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QWidget* m_pTarget;
};

void FrameMnemonics(const CBuiltDialog& built) {
    for (QWidget* w : built.m_controls) {
        auto* frame = qobject_cast<QGroupBox*>(w);
        if (!frame || QKeySequence::mnemonic(frame->title()).isEmpty()) continue;
        for (QWidget* inside : built.m_controls) {
            if (inside == frame || !(inside->focusPolicy() & Qt::TabFocus) ||
                !frame->geometry().contains(inside->geometry()))
                continue;
            frame->installEventFilter(new CFrameMnemonic(frame, inside));
            break;
        }
    }
}

}  // namespace

QWidget* CBuiltDialog::Control(int id) const {
    if (id == -1) return nullptr;
    for (QWidget* w : m_controls)
        if (w->property(kDialogIdProperty).toInt() == id) return w;
    return nullptr;
}

CBuiltDialog BuildDialog(const CDialogTemplate& tmpl, QDialog& dialog) {
    CBuiltDialog built;
    const QFont font = TemplateFont(tmpl.m_strFontFace, tmpl.m_nFontPoints, tmpl.m_nFontWeight, tmpl.m_bFontItalic);
    dialog.setFont(font);
    dialog.setWindowTitle(TranslatedTemplateText(tmpl.m_strCaption));
    built.m_units = BaseUnitsOf(font);
    const QRect client = DialogUnitsToPixels(QRect(tmpl.m_x, tmpl.m_y, tmpl.m_cx, tmpl.m_cy), built.m_units);
    dialog.setFixedSize(client.size());

    QWidget* previousStop = nullptr;
    for (const CControlTemplate& c : tmpl.m_controls) {
        QWidget* w = MakeControl(c, &dialog);
        w->setProperty(kDialogIdProperty, c.m_nId);
        if (c.m_nId != -1) w->setObjectName(QStringLiteral("id%1").arg(c.m_nId));
        w->setFont(font);
        QRect r = DialogUnitsToPixels(QRect(c.m_x, c.m_y, c.m_cx, c.m_cy), built.m_units);
        // A combo box's height in the template includes its dropped-down
        // list; the field itself is as tall as the font makes it.
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const int fieldHeight = combo->sizeHint().height();
            combo->setMaxVisibleItems(std::max(1, r.height() / std::max(1, fieldHeight) - 1));
            r.setHeight(fieldHeight);
        }
        // An icon static takes the icon's own size, as Windows sizes it.
        if (auto* label = qobject_cast<QLabel*>(w); label && (c.m_nStyle & kSsTypeMask) == kSsIcon &&
                                                     c.m_strClass.compare(QLatin1String("static"), Qt::CaseInsensitive) == 0)
            r.setSize(label->pixmap().size().isEmpty() ? r.size() : label->pixmap().size());
        w->setGeometry(r);
        w->setEnabled((c.m_nStyle & kWsDisabled) == 0);
        w->setVisible((c.m_nStyle & kWsVisible) != 0);
        // A read-only box shows a figure: a click may still select it for
        // copying, but Tab passes it by, so the keyboard goes from field to
        // option to button.
        const auto* edit = qobject_cast<QLineEdit*>(w);
        if (edit && edit->isReadOnly()) {
            w->setFocusPolicy(Qt::ClickFocus);
        } else if (c.m_nStyle & kWsTabStop) {
            w->setFocusPolicy(Qt::StrongFocus);
            if (previousStop) QWidget::setTabOrder(previousStop, w);
            previousStop = w;
        } else if (!qobject_cast<QComboBox*>(w)) {
            w->setFocusPolicy(Qt::NoFocus);
        }
        built.m_controls.push_back(w);
    }
    // Group boxes stay beneath the controls they frame.
    for (std::size_t i = 0; i < tmpl.m_controls.size(); ++i)
        if (IsGroupBox(tmpl.m_controls[i])) built.m_controls[i]->lower();
    FrameMnemonics(built);
    return built;
}

}  // namespace tessik
