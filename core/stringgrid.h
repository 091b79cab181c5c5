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
//
// The cells are kept in blocks of rows, so a growing grid never needs a second
// copy of all its cells, and a block of empty rows takes no memory: a cleared
// grid keeps its size but gives back its cells as well as its texts.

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
    // Inserts one empty row in front of each of the rows (ascending, counted
    // before the insertion; rowCount() appends) in one pass: the empty row
    // for rows[i] ends up at rows[i] + i.
    void insertRows(const std::vector<int> &rows);
    // Empties every cell and gives back the memory of cells and texts; the
    // size stays.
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
    // kBlockRows rows, or fewer in a small grid's only block; row by row.
    struct Block {
        std::unique_ptr<Cell[]> cells;   // none: every row of the block is empty
        int rows = 0;                    // rows the block has room for
    };
    class TextStore;

    // The row's cells, or nullptr when the row is empty and has no room.
    const Cell *rowAt(int row) const;
    // The row's cells, making room for them.
    Cell *rowFor(int row);
    void emptyRow(int row);
    void moveRow(int from, int to);

    int m_colCount = 0;
    int m_rowCount = 0;
    std::vector<Block> m_blocks;
    std::unique_ptr<TextStore> m_store;
};
