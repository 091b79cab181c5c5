#pragma once

// A grid of texts without any widget: cells are addressed (column, row) from
// 0, and row 0 holds the titles. Query results, subtotals and spreadsheet
// exports work on it; a window shows it through a view adapter.

#include <QString>

#include <vector>

class TStringGrid {
public:
    // The toolkit's default size: 5 columns, 5 rows.
    TStringGrid() : TStringGrid(5, 5) {}
    TStringGrid(int colCount, int rowCount);

    int colCount() const { return m_colCount; }
    int rowCount() const { return int(m_rows.size()); }
    // New rows and columns are empty; cells outside the new size are dropped.
    void setColCount(int count);
    void setRowCount(int count);

    // A cell outside the grid reads as empty; writing one is ignored.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    // Inserts an empty row in front of row (rows below move down by one);
    // row == rowCount() appends.
    void insertRow(int row);
    // Empties every cell; the size stays.
    void clearCells();

    bool operator==(const TStringGrid &other) const = default;

private:
    int m_colCount = 0;
    std::vector<std::vector<QString>> m_rows;   // m_rows[row][col]
};
