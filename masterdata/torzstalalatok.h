#pragma once

// The hits of the master item search, as the result grid shows them.
//
// The rows come from the open search statement a block at a time: the first
// block at once, the rest between the user's events (and at once when the view
// is scrolled to the end), so that a search listing every item shows its
// first rows as quickly as a short one and the window stays usable meanwhile.
// The statement (and the transaction it reads in) is closed when its last row
// is read or the hits are cleared.
//
// Texts are kept compactly; numbers and time stamps are kept as values and
// formatted only when a cell is shown.

#include "core/stringgrid.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Statement;
}

class TTorzsTalalatok : public QAbstractTableModel {
public:
    struct Column {
        const char *field;   // the statement's field
        QString title;
        enum Kind { Text, Number, Stamp } kind;
    };

    TTorzsTalalatok(std::vector<Column> columns, QObject *parent = nullptr);
    ~TTorzsTalalatok() override;

    // Takes the opened statement and shows its first block of rows; errors of
    // the first block pass to the caller with the hits empty.
    void start(std::unique_ptr<db::Statement> statement);
    // No hits; any statement still read is closed.
    void clear();
    // Reads every remaining row now.
    void fetchAll();
    // Whether every row of the statement is read.
    bool complete() const { return !m_statement; }

    // What an error while reading between the user's events is shown with
    // (the rows read until then stay).
    void setErrorHandler(std::function<void(const std::exception &)> handler) { m_onError = std::move(handler); }

    // The text of a cell as the grid shows it (row from 0).
    QString cell(int row, int col) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Rows read at once by start() and by each step afterwards.
    static constexpr int kFirstBlock = 500;
    static constexpr int kBlock = 2000;

private:
    void readBlock(int rows);
    void finish();
    void abandon() noexcept;

    std::vector<Column> m_columns;
    std::vector<int> m_fieldIndex;    // statement field of each column
    std::vector<int> m_slot;          // each column's place in its kind's store
    int m_textColumns = 0;
    TStringGrid m_texts{0, 0};        // text columns, one grid row per hit
    std::vector<std::vector<double>> m_numbers;   // NaN: null
    std::vector<std::vector<qint64>> m_stamps;    // ms since the epoch (UTC); kNoStamp: null
    int m_rows = 0;
    bool m_shown = false;   // the columns are there once a search has started
    std::unique_ptr<db::Statement> m_statement;
    QTimer m_more;
    std::function<void(const std::exception &)> m_onError;
};
