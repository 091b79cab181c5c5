#pragma once

// TStringGridModel: one table model over a TStringGrid, the only copy of a
// list's or a query result's texts; the views only draw it. Grid row 0 holds
// the column titles and is shown as the horizontal header; grid row r (r >= 1)
// is table row r - 1. Each grid row can carry the item it shows.
//
// StringGridTable: a QTableView with its own TStringGridModel and the few
// cell-based calls and signals of a table widget (current cell, clicks).

#include "core/idlist.h"
#include "core/stringgrid.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <vector>

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TStringGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Whether the user may type into the cells (the header row never).
    void setEditable(bool editable) { m_editable = editable; }

    const TStringGrid &grid() const { return m_grid; }
    // Shows a whole new grid in one step; the row items are dropped.
    void setGrid(TStringGrid grid);

    // Grid-level changes (rows and columns counted as in the grid), each
    // reported to the views as it happens.
    void setGridRowCount(int rows);   // at least the header row stays
    void setGridColCount(int cols);
    void setCell(int col, int row, const QString &text);
    // Empties every cell, titles included, and drops the row items; the size stays.
    void clearCells();

    void setRowItem(int row, const TAbstractIdPtr &item);
    TAbstractIdPtr rowItem(int row) const;

private:
    TStringGrid m_grid{0, 1};
    std::vector<TAbstractIdPtr> m_rowItems;   // by grid row, only as far as rows carry one
    bool m_editable = false;
};

class StringGridTable : public QTableView {
    Q_OBJECT
public:
    explicit StringGridTable(QWidget *parent = nullptr);

    TStringGridModel &gridModel() const { return *m_model; }

    // Table rows (grid row - 1); -1 when no cell is current.
    int currentRow() const;
    int currentColumn() const;
    // (-1, -1) leaves no cell current.
    void setCurrentCell(int row, int column);

signals:
    void currentCellChanged(int row, int column, int previousRow, int previousColumn);
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);

private:
    TStringGridModel *m_model;
};
