#pragma once

// Two views of a table as a string grid whose row 0 is the fixed header row:
// grid row 0 is the table's horizontal header, grid row r (r >= 1) is table
// row r - 1, and each data row can carry an item.
//
// TableGridView works on a QTableWidget (the small editing grids of the
// editor and stock windows). StringGridCells works on a StringGridTable,
// whose model holds the texts once (the list windows and the query results,
// which may be large); exports read its grid directly.

#include "core/idlist.h"
#include "core/stringgrid.h"
#include "masterdata/stringgridmodel.h"

#include <QPointer>

class QTableWidget;

class TableGridView : public IdGrid {
public:
    // Cells of the first fixedCols columns are not editable.
    explicit TableGridView(QTableWidget *table, int fixedCols = 0);

    int rowCount() const override;
    void setRowCount(int rows) override;    // at least the header row stays
    int colCount() const override;
    void setColCount(int cols) override;
    void setCell(int col, int row, const QString &text) override;
    void setColWidth(int col, int width) override;
    void setRowItem(int row, const TAbstractIdPtr &item) override;   // the header row carries none
    TAbstractIdPtr rowItem(int row) const override;

    QString cell(int col, int row) const;
    // Any value kept with a cell beside its text (the group a type's row carries).
    void setCellData(int col, int row, const QVariant &value);
    QVariant cellData(int col, int row) const;
    void setCellReadOnly(int col, int row, bool readOnly);

    // Blanks every cell (headers included) and drops every row's item.
    void clear();

    // The grid row of the table's current row; 0 when no data row is current.
    int currentRow() const;
    void setCurrentRow(int row);

    QTableWidget *table() const;

private:
    QPointer<QTableWidget> m_table;
    int m_fixedCols;
};

class StringGridCells : public IdGrid {
public:
    explicit StringGridCells(StringGridTable *table);

    int rowCount() const override;
    void setRowCount(int rows) override;   // at least the header row stays
    int colCount() const override;
    void setColCount(int cols) override;
    void setCell(int col, int row, const QString &text) override;
    void setColWidth(int col, int width) override;
    void setRowItem(int row, const TAbstractIdPtr &item) override;   // the header row carries none
    TAbstractIdPtr rowItem(int row) const override;

    QString cell(int col, int row) const;

    // Blanks every cell (headers included) and drops every row's item.
    void clear();

    // The grid row of the table's current row; 0 when no data row is current.
    int currentRow() const;
    void setCurrentRow(int row);

    // The texts as they stand (row 0 the headers), without a copy.
    const TStringGrid &grid() const;
    // Shows a whole new grid in one step.
    void setGrid(TStringGrid grid);

    StringGridTable *table() const;

private:
    QPointer<StringGridTable> m_table;
    TStringGrid m_empty{0, 1};   // what grid() gives once the table is gone
};
