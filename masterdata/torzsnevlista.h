#pragma once

// The item names offered by the name combos of the master item window ("Név:"
// on the edit and on the search page): one list model behind both combos,
// read with the statement of distinct item names and kept in Hungarian order.
//
// Reading again first asks the server whether the item table may have changed
// since the last reading (a statement of three numbers); only then are the
// names read and compared with the last reading, and only when they changed
// is the list sorted again and the combos told (each keeps the text typed
// into it). A combo shows the list without
// measuring every name: its width does not follow the longest name and its
// drop-down list takes one row height for all.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <optional>

#include <vector>

class QAbstractItemModel;
class QComboBox;
class QStringListModel;

namespace db {
class Statement;
}

class TTorzsNevLista : public QObject {
public:
    explicit TTorzsNevLista(QObject *parent = nullptr);

    // Puts the list behind an editable combo.
    void attach(QComboBox *combo);

    // Reads the names (the first field of every row, nulls left out) unless
    // `changes` (row count, the highest row version, the oldest running
    // transaction, and the database's identity: its creation time and our
    // attachment) shows that they cannot have changed since the last
    // reading; returns whether they differ from the last reading. A database
    // restored under the running program, or a connection made again, is
    // read again even with the same row count and row versions.
    bool reload(db::Statement &names, db::Statement &changes);

    // In Hungarian order.
    QStringList names() const;
    QAbstractItemModel *model() const;

private:
    QStringListModel *m_model;
    QStringList m_read;   // as the statement gave them
    // The table as `changes` found it before the last reading.
    struct State {
        QVariant count, newest, oldestRunning, created, attachment;
    };
    std::optional<State> m_state;
    std::vector<QPointer<QComboBox>> m_combos;
};
