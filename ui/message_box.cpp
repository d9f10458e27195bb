/*
 * Builds and runs the modal QMessageBox behind the window's plain messages, its questions and the
 * end-of-run report. Two public functions pass through Show, which sets up the buttons, blocks in
 * exec() and turns the pressed button back into a PromptAnswer. They differ in the default button
 * and in whether a check box is added. The report box is built separately, because it returns no
 * answer and may carry details.
 */
#include "message_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>

namespace tessik {
namespace {

QMessageBox::StandardButton ButtonOf(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Ok: return QMessageBox::Ok;
        case PromptAnswer::Cancel: return QMessageBox::Cancel;
        case PromptAnswer::Abort: return QMessageBox::Abort;
        case PromptAnswer::Retry: return QMessageBox::Retry;
        case PromptAnswer::Ignore: return QMessageBox::Ignore;
    }
    // Reached only by a value outside the enumeration; the switch has no default label.
    return QMessageBox::NoButton;
}

// The first button of the set, which Windows makes the default.
PromptAnswer FirstAnswer(PromptButtons buttons) {
    return buttons == PromptButtons::AbortRetryIgnore ? PromptAnswer::Abort : PromptAnswer::Ok;
}

// The caption is the window's own title, so that a box reads as the
// window's; without an owner, the application's name.
QString CaptionFor(QWidget* owner) {
    // window() climbs from a child widget to its top-level window. An empty title falls back to
    // the application's name too.
    return owner && !owner->window()->windowTitle().isEmpty() ? owner->window()->windowTitle()
                                                              : QCoreApplication::applicationName();
}

// A null `sameForRest` means no check box. Otherwise it is written after the box closes, whichever
// button was pressed.
PromptAnswer Show(QWidget* owner, const QString& text, PromptButtons buttons, PromptAnswer defaultAnswer,
                  bool* sameForRest) {
    QMessageBox box(QMessageBox::NoIcon, CaptionFor(owner), text, QMessageBox::NoButton, owner);
    switch (buttons) {
        case PromptButtons::AbortRetryIgnore:
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
            // Esc and the close box count as this button, so they come back as Abort through the
            // switch below.
            box.setEscapeButton(QMessageBox::Abort);
            break;
        case PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
    }
    // Must follow setStandardButtons: Qt looks the button up among those already in the box, and
    // one not there leaves the default unset.
    box.setDefaultButton(ButtonOf(defaultAnswer));
    QCheckBox* rest = nullptr;
    if (sameForRest) {
        // A free function has no tr(), so the translation context is named by hand.
        rest = new QCheckBox(QCoreApplication::translate("tessik::CMirrorDlg", "Do the same for the rest of this run"));
        rest->setObjectName(QLatin1String(kSameForRestName));
        box.setCheckBox(rest);  // the box owns it
    }
    box.exec();
    if (sameForRest) *sameForRest = rest->isChecked();
    QAbstractButton* clicked = box.clickedButton();
    // With no clicked button, NoButton leads to the default branch, where the button set decides
    // the answer.
    switch (clicked ? box.standardButton(clicked) : QMessageBox::NoButton) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        case QMessageBox::Abort:
            return PromptAnswer::Abort;
        case QMessageBox::Retry:
            return PromptAnswer::Retry;
        case QMessageBox::Ignore:
            return PromptAnswer::Ignore;
        default:
            return StopAnswer(buttons);
    }
}

}  // namespace

PromptAnswer ShowMessageBox(QWidget* owner, const QString& text, PromptButtons buttons) {
    return Show(owner, text, buttons, FirstAnswer(buttons), nullptr);
}

PromptAnswer ShowMessageBox(QWidget* owner, const QString& text, PromptButtons buttons, PromptAnswer defaultAnswer) {
    return Show(owner, text, buttons, defaultAnswer, nullptr);
}

void ShowReportBox(QWidget* owner, const QString& text, const QString& whole) {
    QMessageBox box(QMessageBox::NoIcon, CaptionFor(owner), text, QMessageBox::Ok, owner);
    box.setEscapeButton(QMessageBox::Ok);
    // The details are a read-only text field: it scrolls, and its text can
    // be selected and copied.
    if (whole != text) box.setDetailedText(whole);
    box.exec();
}

// Passing the address of `sameForRest` is what makes Show add the check box.
PromptAnswer ShowQuestionBox(QWidget* owner, const QString& text, PromptButtons buttons, bool& sameForRest) {
    return Show(owner, text, buttons, FirstAnswer(buttons), &sameForRest);
}

}  // namespace tessik
