#pragma once

// The list of "Áru beérkezés &könyvelése": a read-only copy of the rows a
// select returned, taken when the list is refreshed, with the statement's
// field titles as column headers. The window works on the copy; the
// statement is closed again right after it is read.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {
class Statement;
}

class TAruBeerkezesLista : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Runs the open statement's rows into the copy (replacing the old one).
    void Load(db::Statement &query);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A field of a row by its name; an invalid QVariant when there is none.
    QVariant Value(int row, const QString &field) const;
    // The text a cell shows (dates and numbers in the program's locale).
    QString Text(int row, int column) const;

private:
    QStringList m_fields;
    QStringList m_titles;
    std::vector<std::vector<QVariant>> m_rows;
};
