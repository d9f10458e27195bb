#pragma once
// "Last runs...": the recent records of the folder pair in the fields,
// newest first, each with its start and outcome; one opens in the report
// viewer (double click, Enter or "Open").
#include <QDialog>
#include <vector>

#include "ui_logic/run_records.h"

class QListWidget;

namespace tessik {

class CLastRunsDlg : public QDialog {
    Q_OBJECT
public:
    CLastRunsDlg(const std::vector<RecordListing>& records, const QString& pair, QWidget* parent = nullptr);

    // For the tests: the rows as shown.
    QStringList Rows() const;
    // The viewer of a record; a test may put in its own.
    std::function<void(const std::string&)> m_fnOpen;

private:
    void OpenCurrent();

    std::vector<RecordListing> m_records;
    QListWidget* m_list = nullptr;
};

}  // namespace tessik
