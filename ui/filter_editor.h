#pragma once
// The editor of a folder pair's filter rules: a list of patterns, one a
// line, the ready list a click away, saved with the pair when every line is
// understood. Opened by "Filters..." of the main window's context menu.
#include <QDialog>
#include <functional>

#include "ui_logic/pair_filters.h"

class QPlainTextEdit;
class QPushButton;

namespace tessik {

class CFilterEditorDlg : public QDialog, public IFilterEditorView {
    Q_OBJECT
public:
    // `tell` shows a refusal to the user (the window's message box).
    CFilterEditorDlg(QWidget* parent, IFilterStore& store, const std::string& source, const std::string& dest,
                     std::function<void(const QString&)> tell);

    // OK: saves and closes, or tells which line is no rule and stays open.
    void accept() override;
    void AddReady() { m_logic.OnAddReady(); }

    // For the tests.
    QPlainTextEdit* Editor() const { return m_edit; }
    QPushButton* ReadyButton() const { return m_ready; }

    // IFilterEditorView
    std::string EditorText() override;
    void SetEditorText(const std::string& text) override;
    void ShowRefusal(const std::string& text) override;

private:
    QPlainTextEdit* m_edit = nullptr;
    QPushButton* m_ready = nullptr;
    std::function<void(const QString&)> m_fnTell;
    CFilterEditorLogic m_logic;
};

}  // namespace tessik
