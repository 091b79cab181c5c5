#pragma once

// TframeSelectionQuery: the modal look-up dialog of the query windows. It
// shows a read-only copy of a two-column select (an id, hidden, and a name
// titled "Név"); the caller reads the chosen row after OK. Closing only hides
// it, so one dialog serves every look-up of its window.

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QTableWidget;
class QPushButton;

namespace db {
class Statement;
}

class TframeSelectionQuery : public QDialog {
    Q_OBJECT
public:
    explicit TframeSelectionQuery(QWidget *owner);

    // Runs the select and keeps a copy of its rows: column 0 the id, column 1 the name.
    void LoadRows(db::Statement &query);

    int rowCount() const;
    // The id and name of the current row; empty when there is none.
    QString CurrentId() const;
    QString CurrentName() const;
    void setCurrentRow(int row);

    QTableWidget *DBGrid() const { return m_grid; }
    QPushButton *OkButton() const { return btnOK; }
    QPushButton *CancelButton() const { return btnCancel; }

private:
    QString cellText(int col) const;

    QTableWidget *m_grid;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
