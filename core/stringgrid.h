#pragma once

// A grid of texts without any widget: cells are addressed (column, row) from
// 0, and row 0 holds the titles. Query results, subtotals and spreadsheet
// exports work on it; a window shows it through a table model.
//
// Large query results live here, so the texts are kept compactly: each cell
// is an 8-byte reference into a chunked text store, and a text is stored as
// ISO-8859-2 bytes (one byte a character) unless it holds a character that
// set lacks, in which case it is stored as UTF-16. Rewriting a cell leaves its
// former text unused in the store until the cells are cleared or the grid is
// copied; the grid is filled once and rarely edited, so little is lost.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TStringGrid {
public:
    // The toolkit's default size: 5 columns, 5 rows.
    TStringGrid() : TStringGrid(5, 5) {}
    TStringGrid(int colCount, int rowCount);
    TStringGrid(const TStringGrid &other);
    TStringGrid &operator=(const TStringGrid &other);
    TStringGrid(TStringGrid &&other) noexcept;
    TStringGrid &operator=(TStringGrid &&other) noexcept;
    ~TStringGrid();

    int colCount() const { return m_colCount; }
    int rowCount() const { return m_rowCount; }
    // New rows and columns are empty; cells outside the new size are dropped.
    void setColCount(int count);
    void setRowCount(int count);

    // A cell outside the grid reads as empty; writing one is ignored.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    // Row sourceRow of source (same column count or not: the common columns)
    // becomes row of this grid.
    void copyRow(const TStringGrid &source, int sourceRow, int row);

    // Inserts an empty row in front of row (rows below move down by one);
    // row == rowCount() appends.
    void insertRow(int row);
    // Empties every cell and gives back the memory of the texts; the size stays.
    void clearCells();

    // The characters of all cells together.
    qint64 textLength() const;
    // The bytes the grid holds for its cells and texts.
    qint64 memoryUsage() const;

    bool operator==(const TStringGrid &other) const;

private:
    struct Cell {
        std::uint32_t offset = 0;   // into the text store
        std::uint32_t length = 0;   // bytes; the top bit marks UTF-16 text
    };
    class TextStore;

    Cell &at(int col, int row) { return m_cells[std::size_t(row) * std::size_t(m_colCount) + std::size_t(col)]; }
    const Cell &at(int col, int row) const
    {
        return m_cells[std::size_t(row) * std::size_t(m_colCount) + std::size_t(col)];
    }

    int m_colCount = 0;
    int m_rowCount = 0;
    std::vector<Cell> m_cells;   // row by row
    std::unique_ptr<TextStore> m_store;
};
